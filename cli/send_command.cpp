/*
 * Sends the named files in order over one open link and ends the session once after the last. Each
 * file is examined through the shared file buffer first, and only one that reads well and has a
 * kind that can be sent goes on to the link. The status of a file decides whether the next is
 * tried, and the last status whether the closing EOT is sent.
 */
#include "cli/send_command.h"

#include <string>

#include "cli/command_link.h"
#include "link/line_driver.h"
#include "link/packets.h"
#include "link/send_file.h"
#include "link/send_policy.h"
#include "varfile/catalogue.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

// What the row of a file shows before it is sent: its kind, and the name the
// file lists show for it (the base name of a group or backup file, the first
// variable's name otherwise). The status of reading it, 0 when it can go.
struct FileRow {
    std::string name;
    varfile::FileKind kind = varfile::kind::kNone;
    uint16_t dataLength = 0;
    link::LinkStatus status = link::status::kDone;
};

FileRow examine(const std::string& path) {
    FileRow row;
    std::string extension;
    // The name is taken from the path before the read, so that a file that cannot be read still
    // has one in its row.
    varfile::splitFileName(baseNameOf(path), row.name, extension);
    row.status = varfile::readVarFile(path);
    if (row.status != link::status::kDone) return row;
    const uint8_t* image = varfile::fileBuffer();
    const varfile::VarEntry first(varfile::varFileData(image));
    row.kind = varfile::kindOfFile(baseNameOf(path), first.type());
    row.dataLength = varfile::varFileDataLength(image);
    // Relies on the order of the kinds: kLcd and those above it are refused, as is kNone. A new
    // kind that can be sent must come below kLcd.
    if (row.kind == varfile::kind::kNone || row.kind >= varfile::kind::kLcd) {
        row.status = link::status::kInvalidFile;
        return row;
    }
    if (row.kind != varfile::kind::kGrouped && row.kind != varfile::kind::kBackup)
        row.name = first.nameText().substr(0, varfile::kMaxNameLength);
    return row;
}

}  // namespace

int runSendCommand(CommandContext& context, CommandTerminal& terminal) {
    if (context.args.operands.empty()) return context.usageError("no file to send");
    CommandLink link(context, terminal);
    if (!link.open()) return kCommandNotDone;

    RowTally tally;
    bool anyReached = false;
    link::LinkStatus last = link::status::kDone;
    for (const std::string& path : context.args.operands) {
        FileRow row = examine(path);
        // Catches an interruption that came between two files, so this one is reported as aborted
        // and not sent.
        if (row.status == link::status::kDone && commandInterrupted())
            row.status = link::status::kUserAbort;
        if (row.status == link::status::kDone) {
            link.beginProgress(row.name, row.dataLength);
            row.status = link::sendFile(path, row.kind);
            link.endProgress();
            link::releaseLines();
        }
        last = row.status;
        printStatusRow(context, row.name, row.kind, last);
        tally.add(last);
        if (link::sendReachedCalculator(last)) anyReached = true;
        if (!link::sendGoesOn(last)) break;
    }
    // Nothing is closed when no file reached the calculator, or when the last status rules out a
    // clean end.
    if (anyReached && link::sendEndsCleanly(last)) {
        {
            const link::ArmedAbort armed;
            link::sendEotGetAck();
        }
        link::releaseLines();
    }
    return tally.exitStatus();
}

}  // namespace korvex::cli
