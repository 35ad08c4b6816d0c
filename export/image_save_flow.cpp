/*
 * Writes a display picture as a TIFF or EPS file and puts its questions to the user directly
 * through dialogs. writeTiff and writeEps hand their arguments to one loop, which builds the
 * bytes, tries to create and write the file, and on a taken name asks whether to overwrite,
 * rename, skip or exit. A rename changes the caller's name string and, where given, the row on
 * screen and the status list entry, so that all of them show the new name.
 */
#include "export/image_save_flow.h"

#include <cstring>

#include "export/eps_writer.h"
#include "export/tiff_writer.h"
#include "platform/disk_call.h"
#include "platform/dos_file.h"
#include "ui/choice_dialogs.h"
#include "ui/input_dialogs.h"
#include "ui/status_list.h"
#include "varfile/default_comment.h"

namespace korvex::display_export {

namespace {

using link::LinkStatus;
namespace status = link::status;

// A type of this file's own with two values, separate from the three-value ImageFormat in
// image_save.h.
enum class ImageFormat { Tiff, Eps };

// The extension a name typed on RENAME gets.
const char* renameExtension(ImageFormat format) {
    return format == ImageFormat::Tiff ? ".tif" : ".eps";
}

// The string serves as a plain byte container. The TIFF bytes are copied with an explicit length
// because a zero byte among them would otherwise end the copy.
std::string fileBytes(ImageFormat format, const link::ScreenImage& picture,
                      const std::string& name) {
    if (format == ImageFormat::Eps) {
        return buildEps(picture, name, varfile::currentCommentTime());
    }
    const TiffFile tiff = buildTiff(picture);
    return std::string(reinterpret_cast<const char*>(tiff.data()), tiff.size());
}

// Exists leads to the question about the name and DeviceOpening to the offer of a retry; the other
// four values end the save.
enum class WriteOutcome { Written, Exists, CannotCreate, DeviceOpening, DiskFull, DeviceWriting };

// Writes the whole file: exclusively under a name no file has, or over the
// existing file when replace is set.
WriteOutcome writeImageFile(const std::string& name, bool replace, const std::string& bytes) {
    // Whether the name is taken is learned from the create call itself and not from a check
    // beforehand, so no other program can slip a file in between the two.
    const platform::FileHandle h = platform::dosCreate(name, !replace);
    if (h == platform::kNoFile) {
        switch (platform::dosLastError()) {
            case platform::DosError::FileExists:
                return WriteOutcome::Exists;
            case platform::DosError::Device:
                return WriteOutcome::DeviceOpening;
            default:
                return WriteOutcome::CannotCreate;
        }
    }
    const long size = static_cast<long>(bytes.size());
    const long n = platform::dosWrite(h, bytes.data(), size);
    // The error is read before dosClose so that it still belongs to the write. A short write
    // without a device error counts as a full disk: 4096 of 5502 bytes taken gives DiskFull.
    const bool device = n != size && platform::dosLastError() == platform::DosError::Device;
    // The file is closed before the results are judged, so the handle is released on the failing
    // paths too.
    const bool closed = platform::dosClose(h);
    if (n != size) return device ? WriteOutcome::DeviceWriting : WriteOutcome::DiskFull;
    // All bytes were accepted at this point, but a file that could not be closed is still reported
    // as a failure while writing.
    if (!closed) return WriteOutcome::DeviceWriting;
    return WriteOutcome::Written;
}

// The part of a file name before its extension.
std::string baseName(const std::string& name) {
    // Cuts at the first point: "COPYDISP.EPS" gives "COPYDISP". Without a point, find returns npos
    // and the whole name is kept.
    return name.substr(0, name.find('.'));
}

// Asks for another name after RENAME. False on Esc.
bool askNewName(ImageFormat format, std::string& name, int16_t row, ui::StatusListEntry* listed) {
    const std::string offered = baseName(name);
    std::string typed;
    // Leaving here comes before any change, so after Esc the name, the row and the entry are as
    // they were.
    if (ui::FilenameDialog(typed, offered.c_str()) != 0) return false;
    if (row >= 0) ui::setRowName(typed.c_str(), row);
    if (listed != nullptr) {
        // strncpy writes no terminating zero when the text fills its limit. Clearing the field and
        // copying one byte less than its size keeps the last byte zero, so a long name is cut but
        // stays a valid string. The sizes hold only while name is an array in the entry.
        std::memset(listed->name, 0, sizeof listed->name);
        std::strncpy(listed->name, typed.c_str(), sizeof listed->name - 1);
    }
    name = typed + renameExtension(format);
    return true;
}

LinkStatus saveImage(ImageFormat format, std::string& name, const link::ScreenImage& picture,
                     int16_t row, ui::StatusListEntry* listed) {
    // Kept across passes, so a retry after Overwrite does not ask about the same file again.
    bool replace = false;
    for (;;) {
        // The name and the time are part of an EPS file, so the bytes have to be made anew after a
        // rename.
        const std::string bytes = fileBytes(format, picture, name);
        const auto written = platform::diskCall(platform::OnDiskError::kReportNothing, [&] {
            return writeImageFile(name, replace, bytes);
        });
        switch (written.value) {
            case WriteOutcome::Written:
                return status::kDone;
            case WriteOutcome::CannotCreate:
                return status::kCantOpen;
            case WriteOutcome::DeviceOpening:
                if (platform::promptDiskError(platform::OnDiskError::kRetryOrCancel)) continue;
                return status::kDiskError;
            case WriteOutcome::DiskFull:
                return status::kDiskFull;
            case WriteOutcome::DeviceWriting:
                platform::promptDiskError(platform::OnDiskError::kCancelOnly);
                return status::kDiskError;
            case WriteOutcome::Exists:
                break;
        }
        switch (ui::FileExistsDialog(name.c_str())) {
            case ui::file_choice::kOverwrite:
                replace = true;
                break;
            case ui::file_choice::kRename:
                if (!askNewName(format, name, row, listed)) return status::kSkipped;
                // The answer given for the old name does not cover the new one; the next create
                // must again refuse a file that exists.
                replace = false;
                break;
            case ui::file_choice::kExit:
                return status::kNotAccepted;
            // Skip and any answer not listed above end the save without writing.
            default:
                return status::kSkipped;
        }
    }
}

}  // namespace

// name is both input and output: after a rename it holds the new name even when the save then
// fails, for example on a full disk.
LinkStatus writeTiff(std::string& name, const link::ScreenImage& picture, int16_t row,
                     ui::StatusListEntry* listed) {
    return saveImage(ImageFormat::Tiff, name, picture, row, listed);
}

LinkStatus writeEps(std::string& name, const link::ScreenImage& picture, int16_t row,
                    ui::StatusListEntry* listed) {
    return saveImage(ImageFormat::Eps, name, picture, row, listed);
}

}  // namespace korvex::display_export
