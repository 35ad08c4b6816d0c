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
    // Only FileExists means that the name is taken. Another failure, such as a missing directory,
    // counts as free here and is left for the real store to report.
    return free || platform::dosLastError() != platform::DosError::FileExists;
}

// A variable file's name is free, found without regard to case as every
// store finds it.
bool storeNameFree(const std::string& path) {
    varfile::StoreFile probe;
    // Here too only Exists counts as taken. The probe is abandoned whatever the result, since it
    // serves just to ask for the name.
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

// What the options ask for.
struct ReceiveOptions {
    bool backupMode = false;
    std::string groupName;
    std::string imageFile;  // as given
    std::string imagePath;  // where it is written: a relative name is taken where the
                            // command was started
    std::optional<display_export::ImageFormat> imageFormat;
    bool overwrite = false;
};

// Goes on to the transfer.
constexpr int kGoOn = -1;

// Reads the options into options and makes --dir current: kGoOn, or the exit
// status of a usage error or of a directory that cannot be had.
int takeOptions(CommandContext& context, ReceiveOptions& options) {
    const CommandArgs& args = context.args;
    if (!args.operands.empty())
        return context.usageError("unexpected argument " + args.operands.front());
    if (args.has("--group") == args.has("--backup"))
        return context.usageError("one of --group NAME and --backup is needed");
    options.backupMode = args.has("--backup");
    options.groupName = args.value("--group");
    if (!options.backupMode) {
        const int16_t reason = checkCommandFileName(options.groupName);
        if (reason != 0)
            return context.usageError(badCommandNameMessage(reason, options.groupName));
    }
    options.imageFile = args.value("--image");
    if (args.has("--image")) {
        if (options.backupMode) return context.usageError("--image is for --group");
        options.imageFormat = display_export::imageFormatOf(options.imageFile);
        if (!options.imageFormat)
            return context.usageError("--image FILE must end in .tif, .eps or .png");
    }
    options.overwrite = args.has("--overwrite");
    const std::string startDir = platform::dosGetCurrentDir();
    const std::string& imageFile = options.imageFile;
    options.imagePath =
        imageFile.empty() || imageFile.front() == '/' ? imageFile : startDir + "/" + imageFile;
    if (args.has("--dir") && !platform::dosSetCurrentDir(args.value("--dir"))) {
        context.error("cannot change to " + args.value("--dir"));
        return kCommandNotDone;
    }
    return kGoOn;
}

// Names that are taken are refused before anything is received: the
// calculator would believe a transfer delivered that is then dropped. kGoOn,
// or kCommandNotDone after the refused name's row.
int refuseTakenNames(CommandContext& context, const ReceiveOptions& options) {
    if (options.overwrite) return kGoOn;
    if (options.backupMode) {
        const std::string backupFile =
            varfile::varFileName(link::kBackupName, varfile::kind::kBackup);
        if (!storeNameFree(backupFile)) {
            context.error(backupFile + " exists (--overwrite replaces it)");
            printStatusRow(context, link::kBackupName, varfile::kind::kBackup,
                           link::status::kSkipped);
            return kCommandNotDone;
        }
        return kGoOn;
    }
    const std::string groupFile = options.groupName + ".47g";
    if (!storeNameFree(groupFile)) {
        context.error(groupFile + " exists (--overwrite replaces it)");
        printStatusRow(context, options.groupName, varfile::kind::kGrouped, link::status::kSkipped);
        return kCommandNotDone;
    }
    if (options.imageFormat && !exactNameFree(options.imagePath, false)) {
        context.error(options.imageFile + " exists (--overwrite replaces it)");
        printStatusRow(context, varfile::baseNameOfFile(options.imageFile).substr(0, 8),
                       varfile::kind::kLcd, link::status::kSkipped);
        return kCommandNotDone;
    }
    return kGoOn;
}

// Stores what an intact transfer received, as the options say; the cause of
// each row's store, by row.
std::vector<FileCause> storeReceived(CommandContext& context, link::Receiver& receiver,
                                     const ReceiveOptions& options) {
    varfile::FixedConflict conflict(options.overwrite);
    std::vector<FileCause> causes(receiver.rows().size(), FileCause{});
    if (options.backupMode) {
        for (size_t i = 0; i < receiver.rows().size(); ++i) {
            receiver.storeRow(i, conflict);
            causes[i] = takeFileCause(context);
        }
    } else if (receiver.loneImage()) {
        if (options.imageFormat) {
            receiver.storeLoneImageAs(*options.imageFormat, options.imagePath, &saveImageExactly,
                                      conflict);
            causes[0] = takeFileCause(context);
            receiver.rows()[0].name = varfile::baseNameOfFile(options.imageFile);
        } else {
            receiver.skipStore();
            context.error(
                "a print-screen image is not stored in a group file "
                "(--image FILE saves it)");
        }
    } else if (receiver.anythingReceived()) {
        receiver.storeGroup(options.groupName, conflict);
        // One store made every row's status: its cause is theirs.
        causes.assign(receiver.rows().size(), takeFileCause(context));
    }
    return causes;
}

// One line per row but the separator; the exit status.
int printRows(CommandContext& context, const link::Receiver& receiver,
              const std::vector<FileCause>& causes) {
    RowTally tally;
    for (size_t i = 0; i < receiver.rows().size(); ++i) {
        const link::ReceivedRow& row = receiver.rows()[i];
        if (row.kind == varfile::kind::kSeparator) continue;
        printStatusRow(context, row.name.substr(0, 8), row.kind, row.status,
                       i < causes.size() ? causes[i] : FileCause{});
        tally.add(row.status);
    }
    return tally.exitStatus();
}

}  // namespace

int runReceiveCommand(CommandContext& context, CommandTerminal& terminal) {
    ReceiveOptions options;
    int status = takeOptions(context, options);
    if (status == kGoOn) status = refuseTakenNames(context, options);
    if (status != kGoOn) return status;

    CommandLink link(context, terminal);
    if (!link.open()) return kCommandNotDone;
    if (context.showProgress) std::fputs("Waiting for the calculator...\n", context.err);
    link::Receiver receiver(
        link.line(), options.backupMode ? link::ReceiveMode::Backup : link::ReceiveMode::Group);
    ProgressWhileReceiving progress(link);
    const bool intact = receiver.receive(&progress);
    link.endProgress();
    if (!receiver.started()) {
        receiver.rows().push_back(
            link::ReceivedRow{options.backupMode ? link::kBackupName : options.groupName,
                              options.backupMode ? varfile::kind::kBackup : varfile::kind::kGrouped,
                              0, 0, link::status::kUserAbort});
    }

    // Nothing is stored after a failed transfer (a damaged packet, one of
    // another length than its header announced), not even the variables that
    // arrived intact. Each stored row keeps the cause of its own store.
    const std::vector<FileCause> causes =
        intact ? storeReceived(context, receiver, options) : std::vector<FileCause>{};
    if (receiver.rows().empty()) {
        context.error("No files were received.");
        return kCommandNotDone;
    }
    return printRows(context, receiver, causes);
}

}  // namespace korvex::cli
