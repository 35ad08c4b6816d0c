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

    // Every file is written first and put in place with the others after one
    // sync; the rows are then reported in order, each after its message.
    struct Row {
        std::string name;
        varfile::FileKind kind;
        link::LinkStatus status = link::status::kSkipped;
        std::string message;
        FileCause cause;
        bool batched = false;  // written, waiting for its place
    };
    std::vector<Row> rows;
    OutputNames written(NameCase::Blind);
    varfile::StoreBatch batch;
    const bool overwrite = args.has("--overwrite");
    for (const varfile::EntryPart& part : parts) {
        Row row;
        row.kind = varfile::kindOfVarType(part.type);
        row.name = part.name.empty() ? fileRowName(path) : part.name;
        const std::string fileName = varfile::singleFileName(part);
        if (fileName.empty()) {
            row.message = shownName(row.name) + ": this type has no single-variable file";
        } else if (const std::string target = outputPath(context, fileName);
                   !written.claim(target)) {
            row.message = shownName(row.name) + ": " + target + " is written already by this split";
        } else {
            row.status =
                batch.add(target, row.kind, data.data() + part.offset, part.size, overwrite);
            row.batched = row.status == link::status::kDone;
            if (row.status == link::status::kSkipped)
                row.message = target + " exists (--overwrite replaces it)";
        }
        row.cause = takeFileCause(context);
        rows.push_back(std::move(row));
    }
    const std::vector<link::LinkStatus> placed = batch.place();
    const FileCause placingCause = takeFileCause(context);
    size_t next = 0;
    RowTally tally;
    for (Row& row : rows) {
        if (row.batched) {
            row.status = placed.at(next++);
            row.cause = placingCause;
        }
        if (!row.message.empty()) context.error(row.message);
        printStatusRow(context, row.name, row.kind, row.status, row.cause);
        tally.add(row.status);
    }
    return tally.exitStatus();
}

}  // namespace korvex::cli
