#include "cli/split_command.h"

#include <string>
#include <vector>

#include "cli/command_output.h"
#include "cli/export_command.h"
#include "varfile/split_join.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::cli {

int runSplitCommand(CommandContext& context) {
    const CommandArgs& args = context.args;
    if (args.operands.size() != 1) return context.usageError("one FILE to split is needed");
    const std::string& path = args.operands.front();
    if (!outputDirUsable(context)) return kCommandNotDone;

    const varfile::VarFileBytes file = varfile::readVarFile(path);
    if (file.status != link::status::kDone) {
        printStatusRow(context, fileRowName(path), varfile::kindOfFile(baseNameOf(path), -1),
                       file.status);
        return kCommandNotDone;
    }
    const uint8_t* image = file.image();
    const std::vector<uint8_t> data(
        varfile::varFileData(image),
        varfile::varFileData(image) + varfile::varFileDataLength(image));
    const std::vector<varfile::EntryPart> parts = varfile::entryParts(data.data(), data.size());
    if (parts.size() > varfile::kMaxGroupVariables) {
        context.error(path + " holds " + std::to_string(parts.size()) + " variables, more than " +
                      std::to_string(varfile::kMaxGroupVariables));
        printStatusRow(context, fileRowName(path), varfile::kind::kGrouped,
                       link::status::kFileTooLarge);
        return kCommandNotDone;
    }

    RowTally tally;
    OutputNames written(NameCase::Blind);
    const bool overwrite = args.has("--overwrite");
    for (const varfile::EntryPart& part : parts) {
        const varfile::FileKind kind = varfile::kindOfVarType(part.type);
        const std::string name = part.name.empty() ? fileRowName(path) : part.name;
        const std::string fileName = varfile::singleFileName(part);
        link::LinkStatus status = link::status::kSkipped;
        if (fileName.empty()) {
            context.error(shownName(name) + ": this type has no single-variable file");
        } else if (const std::string target = outputPath(context, fileName);
                   !written.claim(target)) {
            context.error(shownName(name) + ": " + target + " is written already by this split");
        } else {
            status = varfile::storeWithoutAsking(target, kind, data.data() + part.offset, part.size,
                                                 overwrite);
            if (status == link::status::kSkipped)
                context.error(target + " exists (--overwrite replaces it)");
        }
        printStatusRow(context, name, kind, status);
        tally.add(status);
    }
    return tally.exitStatus();
}

}  // namespace korvex::cli
