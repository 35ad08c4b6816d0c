#include "cli/split_command.h"

#include <string>
#include <vector>

#include "cli/command_output.h"
#include "varfile/split_join.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::cli {

int runSplitCommand(CommandContext& context) {
    const CommandArgs& args = context.args;
    if (args.operands.size() != 1) return context.usageError("one FILE to split is needed");
    const std::string& path = args.operands.front();
    if (!outputDirUsable(context)) return kCommandNotDone;

    RowTally tally;
    const std::optional<std::vector<uint8_t>> section = readDataSection(context, path, tally);
    if (!section) return kCommandNotDone;
    const std::vector<uint8_t>& data = *section;
    const std::vector<varfile::EntryPart> parts = varfile::entryParts(data.data(), data.size());
    if (parts.size() > varfile::kMaxGroupVariables) {
        context.error(path + " holds " + std::to_string(parts.size()) + " variables, more than " +
                      std::to_string(varfile::kMaxGroupVariables));
        printStatusRow(context, fileRowName(path), varfile::kind::kGrouped,
                       link::status::kFileTooLarge);
        return kCommandNotDone;
    }

    OutputNames written(NameCase::Blind);
    const bool overwrite = args.has("--overwrite");
    for (const varfile::EntryPart& part : parts) {
        const varfile::FileKind kind = varfile::kindOfVarType(part.type);
        const std::string name = part.name.empty() ? fileRowName(path) : part.name;
        const std::string fileName = varfile::singleFileName(part);
        OutputResult result;
        if (fileName.empty()) {
            result.skippedBecause = shownName(name) + ": this type has no single-variable file";
        } else {
            const std::string target = outputPath(context, fileName);
            result = writeRunOutput(context, written, target, name, [&] {
                return varfile::storeWithoutAsking(target, kind, data.data() + part.offset,
                                                   part.size, overwrite);
            });
        }
        printOutputRow(context, name, kind, result);
        tally.add(result.status);
    }
    return tally.exitStatus();
}

}  // namespace korvex::cli
