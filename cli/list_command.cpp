/*
 * Lists the variable files of the current directory as lines of UTF-8 text. The options are
 * checked first, then --dir changes the current directory, and one scan fills a vector that is
 * written row by row. A failed change, scan or write ends the command as not done, while a list
 * longer than the full-screen limit is still written whole and counts as done.
 */
#include "cli/list_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "platform/terminal/cp437_text.h"
#include "varfile/catalogue.h"

namespace korvex::cli {

namespace {

// ": " and the reason of the last file call's failure, when it has one.
std::string lastFailure() {
    const int error = platform::dosLastErrno();
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

}  // namespace

int runListCommand(CommandContext& context) {
    if (!context.args.operands.empty())
        return context.usageError("unexpected argument " + context.args.operands.front());
    // Counts the filters given: --group with --backup makes 2 and is refused. A count of 0 falls
    // through to kFilterAll below, the same as --all.
    const int filters = (context.args.has("--group") ? 1 : 0) +
                        (context.args.has("--backup") ? 1 : 0) +
                        (context.args.has("--all") ? 1 : 0);
    if (filters > 1) return context.usageError("--group, --backup and --all exclude each other");
    const varfile::ScanFilter filter = context.args.has("--group")    ? varfile::kFilterGrouped
                                       : context.args.has("--backup") ? varfile::kFilterBackup
                                                                      : varfile::kFilterAll;
    // The scan takes no path and reads the current directory, so the change has to come before it.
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
    for (const varfile::CatalogueRow& row : rows) {
        std::string line = platform::cp437TextUtf8(row.entry.displayName);
        // Pads by the length of the CP437 name, one byte a column, because its UTF-8 form can hold
        // more bytes than columns. A name of 3 characters gets 5 spaces.
        for (size_t n = std::string_view(row.entry.displayName).size(); n < 8; ++n) line += ' ';
        line += "  ";
        line += varfile::shortName(row.entry.kind);
        line += "  ";
        line += platform::cp437TextUtf8(row.comment);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += '\n';
        if (!context.writeOut(line)) return kCommandNotDone;
    }
    if (rows.size() > static_cast<size_t>(varfile::kMaxListRows)) {
        context.error("the full-screen list shows " + std::to_string(varfile::kMaxListRows) +
                      " of these " + std::to_string(rows.size()) + " files; " +
                      std::to_string(rows.size() - static_cast<size_t>(varfile::kMaxListRows)) +
                      " would not be shown");
    }
    return kCommandDone;
}

}  // namespace korvex::cli
