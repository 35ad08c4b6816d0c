#include "cli/list_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "cli/variable_json.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/cp437_text.h"
#include "varfile/catalogue.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

// ": " and the reason of the last file call's failure, when it has one.
std::string lastFailure() {
    const int error = platform::dosLastErrno();
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

// The rows as one JSON array: each file's object with its variables, read
// from the file; a file that cannot be read has none and says why.
nlohmann::ordered_json catalogueJson(const std::vector<varfile::CatalogueRow>& rows) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const varfile::CatalogueRow& row : rows) {
        const varfile::VarFileBytes file = varfile::readVarFile(row.entry.diskName);
        if (file.status != link::status::kDone) {
            files.push_back(
                unreadFileJson(row.entry.diskName, row.entry.kind, row.comment, file.status));
            continue;
        }
        files.push_back(variableFileJson(row.entry.diskName, row.entry.kind, file.image(),
                                         file.bytes.size(), false));
    }
    return files;
}

// The rows one a line: name, type and comment, written in blocks of about
// 64 KB rather than a write a row.
bool writeRows(const CommandContext& context, const std::vector<varfile::CatalogueRow>& rows) {
    constexpr size_t kBlock = 64 * 1024;
    std::string text;
    text.reserve(kBlock + 256);
    for (const varfile::CatalogueRow& row : rows) {
        const size_t start = text.size();
        const std::string_view name(row.entry.displayName);
        platform::appendCp437TextUtf8(text, name);
        if (name.size() < 8) text.append(8 - name.size(), ' ');
        text += "  ";
        text += varfile::shortName(row.entry.kind);
        text += "  ";
        platform::appendCp437TextUtf8(text, row.comment);
        // No blanks at the end of a row.
        const size_t last = text.find_last_not_of(' ');
        text.resize(last == std::string::npos || last < start ? start : last + 1);
        text += '\n';
        if (text.size() >= kBlock) {
            if (!context.writeOut(text)) return false;
            text.clear();
        }
    }
    return text.empty() || context.writeOut(text);
}

}  // namespace

int runListCommand(CommandContext& context) {
    if (!context.args.operands.empty())
        return context.usageError("unexpected argument " + context.args.operands.front());
    const int filters = (context.args.has("--group") ? 1 : 0) +
                        (context.args.has("--backup") ? 1 : 0) +
                        (context.args.has("--all") ? 1 : 0);
    if (filters > 1) return context.usageError("--group, --backup and --all exclude each other");
    const varfile::ScanFilter filter = context.args.has("--group")    ? varfile::kFilterGrouped
                                       : context.args.has("--backup") ? varfile::kFilterBackup
                                                                      : varfile::kFilterAll;
    if (context.args.has("--dir") && !platform::dosSetCurrentDir(context.args.value("--dir"))) {
        context.error("cannot change to " + context.args.value("--dir") + lastFailure());
        return kCommandNotDone;
    }
    // The whole directory: the limit of the table is the full-screen list's.
    std::vector<varfile::CatalogueRow> rows;
    const bool scanned = varfile::scanWholeCatalogue(filter, rows);
    // An empty list ends with a search that found nothing; one that could
    // not look is a failure with a reason.
    if (!scanned || (rows.empty() && platform::dosLastErrno() != 0)) {
        context.error("the directory could not be read" + lastFailure());
        return kCommandNotDone;
    }
    const bool written = context.args.has("--json")
                             ? context.writeOut(jsonDocument(catalogueJson(rows)))
                             : writeRows(context, rows);
    if (!written) return kCommandNotDone;
    if (rows.size() > static_cast<size_t>(kMaxListRows)) {
        context.error("the full-screen list shows " + std::to_string(kMaxListRows) + " of these " +
                      std::to_string(rows.size()) + " files; " +
                      std::to_string(rows.size() - static_cast<size_t>(kMaxListRows)) +
                      " would not be shown");
    }
    return kCommandDone;
}

}  // namespace korvex::cli
