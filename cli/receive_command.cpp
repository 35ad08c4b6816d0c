#include "cli/receive_command.h"

#include <string>
#include <vector>

#include "cli/command_link.h"
#include "cli/command_names.h"
#include "link/line_driver.h"
#include "link/packets.h"
#include "link/receive_engine.h"
#include "platform/files/dos_file.h"
#include "varfile/name_check.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

struct Row {
    std::string name;
    varfile::FileKind kind = varfile::kind::kNone;
    size_t size = 0;  // bytes in the receive buffer
    link::LinkStatus status = link::status::kReceiving;
    FileCause cause;  // of the store that made the status
};

// Whether the announced variable is refused: the backup mode takes a backup
// and nothing else, the group mode everything but a backup, and neither takes
// what could not be stored whole.
bool refuseAnnounced(const link::ReceiveEngine& engine, bool backupMode) {
    const bool backup = varfile::kindOfVarType(engine.pendingType()) == varfile::kind::kBackup;
    return backup != backupMode || !engine.pendingStorable();
}

// The transfer, one engine step at a time, a row per announced variable.
// True when it ended without a failure.
bool receiveRows(link::ReceiveEngine& engine, bool backupMode, std::vector<Row>& rows) {
    engine.reset();
    for (;;) {
        link::armAbort();
        const link::LinkStatus s = engine.receiveStep();
        link::disarmAbort();
        link::releaseLines();
        if (!rows.empty() && rows.back().status == link::status::kReceiving) {
            rows.back().size = engine.lastSize();
            rows.back().status = s != link::status::kDone ? s : link::status::kReceived;
        }
        if (s != link::status::kDone) return false;
        if (!engine.pending()) return true;
        Row row;
        row.name = engine.lastName();
        row.kind = varfile::kindOfVarType(engine.pendingType());
        if (refuseAnnounced(engine, backupMode)) {
            link::armAbort();
            const link::LinkStatus r = link::refuseVariable();
            link::disarmAbort();
            link::releaseLines();
            row.status = r != link::status::kDone ? r : link::status::kNotAccepted;
            rows.push_back(row);
            return true;
        }
        rows.push_back(row);
    }
}

}  // namespace

int runReceiveCommand(CommandContext& context, CommandTerminal& terminal) {
    const CommandArgs& args = context.args;
    if (!args.operands.empty())
        return context.usageError("unexpected argument " + args.operands.front());
    if (args.has("--group") == args.has("--backup"))
        return context.usageError("one of --group NAME and --backup is needed");
    const bool backupMode = args.has("--backup");
    std::string groupName = args.value("--group");
    if (!backupMode) {
        const int16_t reason = checkCommandFileName(groupName);
        if (reason != 0) return context.usageError(varfile::badNameMessage(reason, groupName));
    }
    if (args.has("--dir") && !platform::dosSetCurrentDir(args.value("--dir"))) {
        context.error("cannot change to " + args.value("--dir"));
        return kCommandNotDone;
    }
    const bool overwrite = args.has("--overwrite");

    CommandLink link(context, terminal);
    if (!link.open()) return kCommandNotDone;
    if (context.showProgress) std::fputs("Waiting for the calculator...\n", context.err);
    link::armAbort();
    const bool started = link::waitForPeer() == link::status::kDone && !commandInterrupted();
    link::disarmAbort();

    std::vector<Row> rows;
    bool intact = false;
    if (started) {
        link::ReceiveEngine engine(varfile::fileBuffer(), link::kReceiveRoom);
        link.beginProgress("receiving", 0);
        intact = receiveRows(engine, backupMode, rows);
        link.endProgress();
    } else {
        rows.push_back(Row{backupMode ? "BACKUP" : groupName,
                           backupMode ? varfile::kind::kBackup : varfile::kind::kGrouped, 0,
                           link::status::kUserAbort});
        intact = false;
    }

    // Nothing is stored after a failed transfer, not even the variables that
    // arrived intact.
    RowTally tally;
    if (intact) {
        size_t total = 0;
        for (const Row& row : rows) {
            if (row.status == link::status::kReceived) total += row.size;
        }
        if (!backupMode) {
            link::LinkStatus result = link::status::kDone;
            if (total > 0) {
                result = varfile::storeWithoutAsking(groupName + ".47g", varfile::kind::kGrouped,
                                                     varfile::fileBuffer(), total, overwrite);
            }
            const FileCause cause = takeFileCause(context);
            for (Row& row : rows) {
                if (row.status == link::status::kReceived) {
                    row.status = result;
                    row.cause = cause;
                }
            }
            if (total > 0)
                rows.push_back(Row{groupName, varfile::kind::kGrouped, total, result, cause});
        } else {
            size_t position = 0;
            for (Row& row : rows) {
                if (row.status == link::status::kReceived) {
                    row.status = varfile::storeWithoutAsking(
                        varfile::varFileName(row.name, row.kind), row.kind,
                        varfile::fileBuffer() + position, row.size, overwrite);
                    row.cause = takeFileCause(context);
                }
                position += row.size;
            }
        }
    }
    if (rows.empty()) {
        context.error("No files were received.");
        return kCommandNotDone;
    }
    for (const Row& row : rows) {
        printStatusRow(context, row.name, row.kind, row.status, row.cause);
        tally.add(row.status);
    }
    return tally.exitStatus();
}

}  // namespace korvex::cli
