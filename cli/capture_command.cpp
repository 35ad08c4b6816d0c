#include "cli/capture_command.h"

#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "cli/command_link.h"
#include "export/eps_writer.h"
#include "export/png_writer.h"
#include "export/tiff_writer.h"
#include "link/line_driver.h"
#include "link/screen_request.h"
#include "platform/files/dos_file.h"
#include "platform/files/staged_file.h"
#include "varfile/default_comment.h"

namespace korvex::cli {

namespace {

enum class ImageFormat { Tiff, Eps, Png, Unknown };

ImageFormat formatOf(const std::string& path) {
    const std::string name = baseNameOf(path);
    const size_t point = name.rfind('.');
    if (point == std::string::npos) return ImageFormat::Unknown;
    std::string extension = name.substr(point + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "tif") return ImageFormat::Tiff;
    if (extension == "eps") return ImageFormat::Eps;
    if (extension == "png") return ImageFormat::Png;
    return ImageFormat::Unknown;
}

varfile::FileKind rowKind(ImageFormat format) {
    switch (format) {
        case ImageFormat::Tiff:
            return varfile::kind::kTiff;
        case ImageFormat::Eps:
            return varfile::kind::kEps;
        default:
            return varfile::kind::kLcd;
    }
}

varfile::CommentDateTime now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

// The whole file written under a temporary name and put at path only when
// every byte is on disk; an existing file of that name is replaced.
link::LinkStatus writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::StagedFile staged;
    if (!platform::dosStageFile(path, platform::Placement::Replace, staged)) {
        return platform::dosLastError() == platform::DosError::Device ? link::status::kDiskError
                                                                      : link::status::kCantOpen;
    }
    const long written =
        platform::dosWrite(staged.handle, bytes.data(), static_cast<long>(bytes.size()));
    if (written != static_cast<long>(bytes.size())) {
        const bool device = platform::dosLastError() == platform::DosError::Device;
        platform::dosDiscardStagedFile(staged);
        return device ? link::status::kDiskError : link::status::kDiskFull;
    }
    if (!platform::dosPlaceStagedFile(staged)) {
        return platform::dosLastError() == platform::DosError::Device ? link::status::kDiskError
                                                                      : link::status::kCantOpen;
    }
    return link::status::kDone;
}

std::vector<uint8_t> imageFile(ImageFormat format, const link::ScreenImage& image,
                               const std::string& path, int scale) {
    switch (format) {
        case ImageFormat::Tiff: {
            const display_export::TiffFile tiff = display_export::buildTiff(image);
            return std::vector<uint8_t>(tiff.begin(), tiff.end());
        }
        case ImageFormat::Eps: {
            const std::string eps = display_export::buildEps(image, baseNameOf(path), now());
            return std::vector<uint8_t>(eps.begin(), eps.end());
        }
        case ImageFormat::Png:
            return display_export::pngFromDisplayImage(image, scale);
        case ImageFormat::Unknown:
            break;
    }
    return {};
}

}  // namespace

int runCaptureCommand(CommandContext& context, CommandTerminal& terminal) {
    const CommandArgs& args = context.args;
    if (args.operands.size() != 1) return context.usageError("one FILE to write is needed");
    const std::string& path = args.operands.front();
    const ImageFormat format = formatOf(path);
    if (format == ImageFormat::Unknown)
        return context.usageError("FILE must end in .tif, .eps or .png");
    int scale = 1;
    if (args.has("--scale")) {
        const std::string text = args.value("--scale");
        scale = 0;
        for (char c : text) {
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

    CommandLink link(context, terminal);
    if (!link.open()) return kCommandNotDone;
    link::armAbort();
    link::LinkStatus status = link::requestScreenImage();
    link::disarmAbort();
    link::releaseLines();
    if (status == link::status::kDone) {
        const link::ScreenImage image = link::screenImageFromFileBuffer();
        const std::vector<uint8_t> bytes = imageFile(format, image, path, scale);
        status = bytes.empty() ? link::status::kInvalidFile : writeWholeFile(path, bytes);
    }
    const std::string base = baseNameOf(path);
    const std::string name = base.substr(0, base.rfind('.')).substr(0, 8);
    printStatusRow(context, name, rowKind(format), status);
    return status == link::status::kDone ? kCommandDone : kCommandNotDone;
}

}  // namespace korvex::cli
