#include "screens/image_save_flow.h"

#include <cstring>

#include "export/eps_writer.h"
#include "export/tiff_writer.h"
#include "platform/files/disk_call.h"
#include "platform/files/staged_file.h"
#include "ui/choice_dialogs.h"
#include "ui/input_dialogs.h"
#include "ui/status_list.h"
#include "varfile/default_comment.h"

namespace korvex::display_export {

namespace {

using link::LinkStatus;
namespace status = link::status;

enum class ImageFormat { Tiff, Eps };

// The extension a name typed on RENAME gets.
const char* renameExtension(ImageFormat format) {
    return format == ImageFormat::Tiff ? ".tif" : ".eps";
}

std::string fileBytes(ImageFormat format, const link::ScreenImage& picture,
                      const std::string& name) {
    if (format == ImageFormat::Eps) {
        return buildEps(picture, name, varfile::currentCommentTime());
    }
    const TiffFile tiff = buildTiff(picture);
    return std::string(reinterpret_cast<const char*>(tiff.data()), tiff.size());
}

// Asks for another name after RENAME, in a blank field: what the user types
// is the whole new name, with nothing of the old one left behind it. False
// on Esc.
bool askNewName(ImageFormat format, std::string& name, int16_t row, ui::StatusListEntry* listed) {
    std::string typed;
    if (ui::FilenameDialog(typed) != 0) return false;
    if (row >= 0) ui::setRowName(typed.c_str(), row);
    if (listed != nullptr) {
        std::memset(listed->name, 0, sizeof listed->name);
        std::strncpy(listed->name, typed.c_str(), sizeof listed->name - 1);
    }
    name = typed + renameExtension(format);
    return true;
}

LinkStatus saveImage(ImageFormat format, std::string& name, const link::ScreenImage& picture,
                     int16_t row, ui::StatusListEntry* listed) {
    using platform::WholeFileResult;
    platform::Placement placement = platform::Placement::NewName;
    for (;;) {
        const std::string bytes = fileBytes(format, picture, name);
        const platform::FilePiece piece{bytes.data(), bytes.size()};
        long written = 0;
        const auto saved = platform::diskCall(platform::OnDiskError::kReportNothing, [&] {
            return platform::dosWriteWholeFile(name, placement, &piece, 1, written);
        });
        switch (saved.value) {
            case WholeFileResult::Written:
                return status::kDone;
            case WholeFileResult::CannotCreate:
                return status::kCantOpen;
            case WholeFileResult::DeviceOpening:
                if (platform::promptDiskError(platform::OnDiskError::kRetryOrCancel)) continue;
                return status::kDiskError;
            case WholeFileResult::DiskFull:
                return status::kDiskFull;
            case WholeFileResult::DeviceWriting:
                platform::promptDiskError(platform::OnDiskError::kCancelOnly);
                return status::kDiskError;
            case WholeFileResult::Exists:
                break;
        }
        switch (ui::FileExistsDialog(name.c_str())) {
            case ui::file_choice::kOverwrite:
                placement = platform::Placement::Replace;
                break;
            case ui::file_choice::kRename:
                if (!askNewName(format, name, row, listed)) return status::kSkipped;
                placement = platform::Placement::NewName;
                break;
            case ui::file_choice::kExit:
                return status::kNotAccepted;
            default:
                return status::kSkipped;
        }
    }
}

}  // namespace

LinkStatus writeTiff(std::string& name, const link::ScreenImage& picture, int16_t row,
                     ui::StatusListEntry* listed) {
    return saveImage(ImageFormat::Tiff, name, picture, row, listed);
}

LinkStatus writeEps(std::string& name, const link::ScreenImage& picture, int16_t row,
                    ui::StatusListEntry* listed) {
    return saveImage(ImageFormat::Eps, name, picture, row, listed);
}

}  // namespace korvex::display_export
