/*
 * Fetches the calculator's display over the link and saves it as a picture file, draws it on
 * standard output, or both. The arguments and the target name are checked first, so that a bad
 * call or a taken name ends before the link is opened. One status then runs through the rest: the
 * fetch sets it, a save replaces it, and the row printed at the end and the exit code both come
 * from it. Without a file operand, --show takes a shorter path that saves nothing and prints no
 * row.
 */
#include "cli/capture_command.h"

#include <optional>
#include <string>

#include "cli/block_picture.h"
#include "cli/command_link.h"
#include "export/image_save.h"
#include "export/png_writer.h"
#include "link/line_driver.h"
#include "link/screen_request.h"
#include "platform/files/dos_file.h"
#include "platform/files/staged_file.h"
#include "varfile/name_conflict.h"

namespace korvex::cli {

namespace {

using display_export::ImageFormat;

varfile::FileKind rowKind(ImageFormat format) {
    switch (format) {
        case ImageFormat::Tiff:
            return varfile::kind::kTiff;
        case ImageFormat::Eps:
            return varfile::kind::kEps;
        case ImageFormat::Png:
            return varfile::kind::kPng;
    }
    return varfile::kind::kLcd;
}

// Fetches the display over the command's link into image: its status, or
// nothing when the link cannot be had (the message is written).
std::optional<link::LinkStatus> fetchDisplay(const CommandContext& context,
                                             CommandTerminal& terminal, link::ScreenImage& image) {
    // The link is local to this function, so it is gone before the caller draws or saves the
    // image.
    CommandLink link(context, terminal);
    if (!link.open()) return std::nullopt;
    link::LinkStatus status;
    {
        // The abort is armed for the request alone: the inner block ends it before the lines are
        // released.
        const link::ArmedAbort armed;
        status = link::requestScreenImage(link.line(), image);
    }
    link.line().releaseLines();
    return status;
}

// --show: the display drawn in block characters on standard output.
void showDisplay(const CommandContext& context, const link::ScreenImage& image) {
    context.writeOut(blockPictureFor(context.out, image, context.textEncoding));
}

}  // namespace

int runCaptureCommand(CommandContext& context, CommandTerminal& terminal) {
    const CommandArgs& args = context.args;
    const bool show = args.has("--show");
    if (show && args.operands.empty()) {
        link::ScreenImage image{};
        const std::optional<link::LinkStatus> fetched = fetchDisplay(context, terminal, image);
        if (!fetched) return kCommandNotDone;
        if (*fetched == link::status::kDone) showDisplay(context, image);
        // Writes nothing when the fetch is done; otherwise the failure is said here, since this
        // path has no status row.
        reportFailure(context, "display", *fetched, takeFileCause(context));
        return *fetched == link::status::kDone ? kCommandDone : kCommandNotDone;
    }
    if (args.operands.size() != 1) return context.usageError("one FILE to write is needed");
    const std::string& path = args.operands.front();
    const std::optional<ImageFormat> knownFormat = display_export::imageFormatOf(path);
    if (!knownFormat) return context.usageError("FILE must end in .tif, .eps or .png");
    const ImageFormat format = *knownFormat;
    int scale = 1;
    if (args.has("--scale")) {
        const std::string text = args.value("--scale");
        // 0 stands for a bad number from here on. "12x" goes 1, 12, then back to 0 at the x, and
        // the range check below refuses it.
        scale = 0;
        for (char c : text) {
            // The size is tested before the next digit is added, so a long run of digits stops
            // here instead of overflowing the int.
            if (c < '0' || c > '9' || scale > display_export::kMaxPngScale) {
                scale = 0;
                break;
            }
            scale = scale * 10 + (c - '0');
        }
        if (text.empty() || scale < 1 || scale > display_export::kMaxPngScale)
            return context.usageError("--scale takes 1 to " +
                                      std::to_string(display_export::kMaxPngScale));
        if (format != ImageFormat::Png) return context.usageError("--scale is for PNG files");
    }

    const std::string base = baseNameOf(path);
    // The name for the status row, not for the file: "shot.final.png" loses its last extension and
    // is cut to "shot.fin". The file is written under the full path.
    const std::string name = base.substr(0, base.rfind('.')).substr(0, 8);
    // ".png" alone would be a hidden file with a row of no name.
    if (name.empty()) return context.usageError("FILE needs a name before its extension");
    const bool overwrite = args.has("--overwrite");
    // The name exactly as given: a file whose name differs only in case is
    // another file. A taken name is refused before the display is fetched.
    varfile::FixedConflict conflict(overwrite);
    // Staging under ExactNewName and discarding at once tests the name without leaving a file.
    // Just FileExists refuses here; another failure lets the command go on, and the save then
    // gives its own status.
    if (!overwrite) {
        platform::StagedFile probe;
        const bool free = platform::dosStageFile(path, platform::Placement::ExactNewName, probe);
        platform::dosDiscardStagedFile(probe);
        if (!free && platform::dosLastError() == platform::DosError::FileExists) {
            context.error(path + " exists (--overwrite replaces it)");
            printStatusRow(context, name, rowKind(format), link::status::kSkipped);
            return kCommandNotDone;
        }
    }

    link::ScreenImage image{};
    const std::optional<link::LinkStatus> fetched = fetchDisplay(context, terminal, image);
    if (!fetched) return kCommandNotDone;
    link::LinkStatus status = *fetched;
    // Drawn before the save, so the display is still seen when the file cannot be written.
    if (status == link::status::kDone && show) showDisplay(context, image);
    if (status == link::status::kDone) {
        display_export::ImageSaveOptions options;
        options.pngScale = scale;
        options.exactName = true;
        status = display_export::saveImage(format, path, image, conflict, options).status;
    }
    printStatusRow(context, name, rowKind(format), status);
    return status == link::status::kDone ? kCommandDone : kCommandNotDone;
}

}  // namespace korvex::cli
