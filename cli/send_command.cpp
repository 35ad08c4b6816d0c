#include "cli/send_command.h"

#include <string>
#include <vector>

#include "cli/command_link.h"
#include "link/sender.h"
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
    varfile::splitFileName(baseNameOf(path), row.name, extension);
    const varfile::VarFileBytes file = varfile::readVarFile(path);
    row.status = file.status;
    if (row.status != link::status::kDone) return row;
    const uint8_t* image = file.image();
    const varfile::VarEntry first(varfile::varFileData(image));
    row.kind = varfile::kindOfFile(baseNameOf(path), first.type());
    row.dataLength = varfile::varFileDataLength(image);
    if (row.kind == varfile::kind::kNone || row.kind >= varfile::kind::kLcd) {
        row.status = link::status::kInvalidFile;
        return row;
    }
    if (row.kind != varfile::kind::kGrouped && row.kind != varfile::kind::kBackup)
        row.name = first.nameText().substr(0, varfile::kMaxNameLength);
    return row;
}

// Each file's row on standard output once it ended, with the progress
// figure while it goes.
class RowsOnOutput final : public link::SendWatcher {
  public:
    RowsOnOutput(CommandContext& context, CommandLink& link) : context_(context), link_(link) {}

    bool begin(size_t, link::FileToSend& file, link::LinkStatus& result) override {
        row_ = examine(file.path);
        const FileRow& row = row_;
        file.kind = row.kind;
        result = row.status;
        if (result == link::status::kDone && commandInterrupted())
            result = link::status::kUserAbort;
        if (result == link::status::kDone) link_.beginProgress(row.name, row.dataLength);
        return true;
    }
    void end(size_t, link::LinkStatus result) override {
        link_.endProgress();
        printStatusRow(context_, row_.name, row_.kind, result);
        tally_.add(result);
    }
    int exitStatus() const { return tally_.exitStatus(); }

  private:
    CommandContext& context_;
    CommandLink& link_;
    FileRow row_;
    RowTally tally_;
};

}  // namespace

int runSendCommand(CommandContext& context, CommandTerminal& terminal) {
    if (context.args.operands.empty()) return context.usageError("no file to send");
    CommandLink link(context, terminal);
    if (!link.open()) return kCommandNotDone;

    std::vector<link::FileToSend> files;
    for (const std::string& path : context.args.operands) files.push_back(link::FileToSend{path});
    RowsOnOutput shown(context, link);
    link::Sender(link.line()).send(files, shown);
    return shown.exitStatus();
}

}  // namespace korvex::cli
