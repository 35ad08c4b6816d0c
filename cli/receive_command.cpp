#include "cli/receive_command.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/command_link.h"
#include "cli/command_names.h"
#include "export/image_save.h"
#include "link/line_driver.h"
#include "link/packets.h"
#include "link/receive_engine.h"
#include "link/receiver.h"
#include "platform/files/dos_file.h"
#include "platform/files/staged_file.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

// The exact name of a file to write is free (or may be replaced): a probe of
// the file layer's own create, given up at once.
bool exactNameFree(const std::string& path, bool overwrite) {
    platform::StagedFile probe;
    const bool free = platform::dosStageFile(
        path, overwrite ? platform::Placement::ExactReplace : platform::Placement::ExactNewName,
        probe);
    platform::dosDiscardStagedFile(probe);
    return free || platform::dosLastError() != platform::DosError::FileExists;
}

// A variable file's name is free, found without regard to case as every
// store finds it.
bool storeNameFree(const std::string& path) {
    varfile::StoreFile probe;
    const varfile::StoreOpen opened = varfile::openStoreFile(path, false, probe);
    varfile::abandonStoreFile(probe);
    return opened != varfile::StoreOpen::Exists;
}

varfile::SaveResult saveImageExactly(display_export::ImageFormat format,
                                     const std::string& fileName, const link::ScreenImage& picture,
                                     varfile::NameConflict& conflict) {
    display_export::ImageSaveOptions options;
    options.exactName = true;
    return display_export::saveImage(format, fileName, picture, conflict, options);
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
        if (reason != 0) return context.usageError(badCommandNameMessage(reason, groupName));
    }
    const std::string imageFile = args.value("--image");
    std::optional<display_export::ImageFormat> imageFormat;
    if (args.has("--image")) {
        if (backupMode) return context.usageError("--image is for --group");
        imageFormat = display_export::imageFormatOf(imageFile);
        if (!imageFormat) return context.usageError("--image FILE must end in .tif, .eps or .png");
    }
    const bool overwrite = args.has("--overwrite");
    // A relative --image names a file where the command was started.
    const std::string startDir = platform::dosGetCurrentDir();
    const std::string imagePath =
        imageFile.empty() || imageFile.front() == '/' ? imageFile : startDir + "/" + imageFile;
    if (args.has("--dir") && !platform::dosSetCurrentDir(args.value("--dir"))) {
        context.error("cannot change to " + args.value("--dir"));
        return kCommandNotDone;
    }

    // Names that are taken are refused before anything is received: the
    // calculator would believe a transfer delivered that is then dropped.
    if (!overwrite && backupMode) {
        const std::string backupFile =
            varfile::varFileName(link::kBackupName, varfile::kind::kBackup);
        if (!storeNameFree(backupFile)) {
            context.error(backupFile + " exists (--overwrite replaces it)");
            printStatusRow(context, link::kBackupName, varfile::kind::kBackup,
                           link::status::kSkipped);
            return kCommandNotDone;
        }
    }
    if (!overwrite && !backupMode) {
        const std::string groupFile = groupName + ".47g";
        if (!storeNameFree(groupFile)) {
            context.error(groupFile + " exists (--overwrite replaces it)");
            printStatusRow(context, groupName, varfile::kind::kGrouped, link::status::kSkipped);
            return kCommandNotDone;
        }
        if (imageFormat && !exactNameFree(imagePath, false)) {
            context.error(imageFile + " exists (--overwrite replaces it)");
            printStatusRow(context, varfile::baseNameOfFile(imageFile).substr(0, 8),
                           varfile::kind::kLcd, link::status::kSkipped);
            return kCommandNotDone;
        }
    }

    CommandLink link(context, terminal);
    if (!link.open()) return kCommandNotDone;
    if (context.showProgress) std::fputs("Waiting for the calculator...\n", context.err);
    link::Receiver receiver(link.line(),
                            backupMode ? link::ReceiveMode::Backup : link::ReceiveMode::Group);
    ProgressWhileReceiving progress(link);
    const bool intact = receiver.receive(&progress);
    link.endProgress();
    if (!receiver.started()) {
        receiver.rows().push_back(
            link::ReceivedRow{backupMode ? link::kBackupName : groupName,
                              backupMode ? varfile::kind::kBackup : varfile::kind::kGrouped, 0, 0,
                              link::status::kUserAbort});
    }

    // Nothing is stored after a failed transfer (a damaged packet, one of
    // another length than its header announced), not even the variables that
    // arrived intact. Each stored row keeps the cause of its own store.
    std::vector<FileCause> causes;
    if (intact) {
        varfile::FixedConflict conflict(overwrite);
        causes.assign(receiver.rows().size(), FileCause{});
        if (backupMode) {
            for (size_t i = 0; i < receiver.rows().size(); ++i) {
                receiver.storeRow(i, conflict);
                causes[i] = takeFileCause(context);
            }
        } else if (receiver.loneImage()) {
            if (imageFormat) {
                receiver.storeLoneImageAs(*imageFormat, imagePath, &saveImageExactly, conflict);
                causes[0] = takeFileCause(context);
                receiver.rows()[0].name = varfile::baseNameOfFile(imageFile);
            } else {
                receiver.skipStore();
                context.error(
                    "a print-screen image is not stored in a group file "
                    "(--image FILE saves it)");
            }
        } else if (receiver.anythingReceived()) {
            receiver.storeGroup(groupName, conflict);
            // One store made every row's status: its cause is theirs.
            causes.assign(receiver.rows().size(), takeFileCause(context));
        }
    }
    if (receiver.rows().empty()) {
        context.error("No files were received.");
        return kCommandNotDone;
    }
    RowTally tally;
    for (size_t i = 0; i < receiver.rows().size(); ++i) {
        const link::ReceivedRow& row = receiver.rows()[i];
        if (row.kind == varfile::kind::kSeparator) continue;
        if (row.reason != nullptr) {
            printStatusRow(context, row.name.substr(0, 8), row.kind, row.status,
                           std::string_view(row.reason));
        } else {
            printStatusRow(context, row.name.substr(0, 8), row.kind, row.status,
                           i < causes.size() ? causes[i] : FileCause{});
        }
        tally.add(row.status);
    }
    return tally.exitStatus();
}

}  // namespace korvex::cli
