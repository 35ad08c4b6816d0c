/*
 * Writes each variable of one file's data section to a file of its own. The section is cut into
 * parts, each part goes into a batch under its own file name, and the batch is then put in place
 * as a whole. Rows are collected meanwhile and printed only after that, because a written file can
 * still fail while it is placed.
 */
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

    RowTally unread;  // the file's row when it cannot be read
    const std::optional<std::vector<uint8_t>> section = readDataSection(context, path, unread);
    if (!section) return kCommandNotDone;
    const std::vector<uint8_t>& data = *section;
    const std::vector<varfile::EntryPart> parts = varfile::entryParts(data.data(), data.size());
    // Tested before the loop, so too many variables end the command with a single row and nothing
    // written.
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
        // A part whose type gives no file name keeps this status and is tallied with it.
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
        } else {
            const std::string target = outputPath(context, fileName);
            const OutputResult result = writeRunOutput(context, written, target, row.name, [&] {
                return batch.add(target, row.kind, data.data() + part.offset, part.size, overwrite);
            });
            row.status = result.status;
            // Marks the rows that take a status from placed later; the others keep the one they
            // have here.
            row.batched = row.status == link::status::kDone;
            row.message = result.skippedBecause;
        }
        row.cause = takeFileCause(context);
        rows.push_back(std::move(row));
    }
    const std::vector<link::LinkStatus> placed = batch.place();
    // One placing serves the whole batch, so its cause replaces the one each batched row took when
    // it was written.
    const FileCause placingCause = takeFileCause(context);
    size_t next = 0;
    RowTally tally;
    for (Row& row : rows) {
        if (row.batched) {
            // The statuses come in the order of adding, so next moves on at batched rows only:
            // after written, skipped, written, the third row takes placed[1].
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
