#include "cli/list_command.h"

#include <cstring>
#include <string>

#include "platform/terminal/cp437_text.h"
#include "platform/files/dos_file.h"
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
    const int filters = (context.args.has("--group") ? 1 : 0) +
                        (context.args.has("--backup") ? 1 : 0) +
                        (context.args.has("--all") ? 1 : 0);
    if (filters > 1) return context.usageError("--group, --backup and --all exclude each other");
    const int16_t filter = context.args.has("--group")    ? varfile::kFilterGrouped
                           : context.args.has("--backup") ? varfile::kFilterBackup
                                                          : varfile::kFilterAll;
    if (context.args.has("--dir") && !platform::dosSetCurrentDir(context.args.value("--dir"))) {
        context.error("cannot change to " + context.args.value("--dir") + lastFailure());
        return kCommandNotDone;
    }
    const int16_t count = varfile::scanVarFiles(filter);
    // An empty list ends with a search that found nothing; one that could
    // not look is a failure with a reason.
    if (count < 0 || (count == 0 && platform::dosLastErrno() != 0)) {
        context.error("the directory could not be read" + lastFailure());
        return kCommandNotDone;
    }
    for (int16_t i = 0; i < count; ++i) {
        const varfile::FileListEntry& row = varfile::fileList[i];
        std::string line = platform::cp437TextUtf8(row.displayName);
        for (size_t n = std::string_view(row.displayName).size(); n < 8; ++n) line += ' ';
        line += "  ";
        line += varfile::shortName(row.kind);
        line += "  ";
        line += platform::cp437TextUtf8(varfile::fileComments[i]);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += '\n';
        if (!context.writeOut(line)) return kCommandNotDone;
    }
    return kCommandDone;
}

}  // namespace korvex::cli
