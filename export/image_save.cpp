/*
 * Turns a display picture into the bytes of a TIFF, EPS or PNG file and writes them in one call,
 * asking about the name until the file is written or given up. saveImage fixes the format and
 * wraps imageFileBytes in a function of the name; saveLoop calls that function anew on each pass,
 * because a rename changes the content of an EPS file. The answers of the NameConflict object
 * steer the loop, and the SaveResult carries the status and the name tried last.
 */
#include "export/image_save.h"

#include <cctype>

#include "export/eps_writer.h"
#include "export/png_writer.h"
#include "export/tiff_writer.h"
#include "platform/files/disk_call.h"
#include "platform/files/staged_file.h"
#include "varfile/default_comment.h"
#include "varfile/store_engine.h"

namespace korvex::display_export {

namespace {

using link::LinkStatus;
namespace status = link::status;
using varfile::ConflictChoice;
using varfile::SaveResult;

// The format stays the same through a rename, so the extension is derived from it and not from the
// old name; this keeps the name in step with the bytes. The empty string is left for a value
// outside the enumeration.
const char* renameExtensionOf(ImageFormat format) {
    switch (format) {
        case ImageFormat::Tiff:
            return ".tif";
        case ImageFormat::Eps:
            return ".eps";
        case ImageFormat::Png:
            return ".png";
    }
    return "";
}

// The file name without its directory: what an EPS title shows.
std::string titleOf(const std::string& fileName) {
    // Only '/' separates directories here: "out/VIEW.EPS" gives "VIEW.EPS", and a name that ends
    // in '/' gives an empty title.
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// One save of the file, or the question of its name, over and over until
// the file is written or given up. bytesFor builds the file for a name.
template <typename BytesFor>
SaveResult saveLoop(const std::string& fileName, const char* renameExtension,
                    varfile::NameConflict& conflict, bool exactName, BytesFor bytesFor) {
    using platform::Placement;
    using platform::WholeFileResult;
    SaveResult result;
    result.fileName = fileName;
    // Every way out of the loop goes through here, so baseName is taken from the name as it stands
    // at the end, after any rename. The caller gets a copy of result.
    auto finish = [&](LinkStatus s) {
        result.status = s;
        result.baseName = varfile::baseNameOfFile(result.fileName);
        return result;
    };
    // Declared outside the loop so that an Overwrite answer outlives a Retry: the next pass tries
    // the same name again without a second question.
    bool overwrite = false;
    for (;;) {
        const Placement placement =
            exactName ? (overwrite ? Placement::ExactReplace : Placement::ExactNewName)
                      : (overwrite ? Placement::Replace : Placement::NewName);
        // Built again on each pass, since an EPS file holds its own name and creation time; after
        // a rename, older bytes would still show the old title.
        const std::vector<uint8_t> bytes = bytesFor(result.fileName);
        // Checked before any disk call, so a picture that cannot be built leaves an existing file
        // alone and asks no question.
        if (bytes.empty()) return finish(status::kInvalidFile);
        const platform::FilePiece piece{bytes.data(), bytes.size()};
        long written = 0;
        // Nothing is reported inside the call because the right prompt depends on the outcome:
        // Retry makes sense before writing has begun, and only Cancel is offered after that.
        const auto saved = platform::diskCall(platform::OnDiskError::kReportNothing, [&] {
            return platform::dosWriteWholeFile(result.fileName, placement, &piece, 1, written);
        });
        switch (saved.value) {
            case WholeFileResult::Written:
                return finish(status::kDone);
            case WholeFileResult::CannotCreate:
                return finish(status::kCantOpen);
            case WholeFileResult::DeviceOpening:
                // Inside the switch, continue belongs to the for loop, so Retry starts a new pass
                // with the name and the overwrite choice unchanged.
                if (platform::promptDiskError(platform::OnDiskError::kRetryOrCancel)) continue;
                return finish(status::kDiskError);
            case WholeFileResult::DiskFull:
                return finish(status::kDiskFull);
            case WholeFileResult::DeviceWriting:
                platform::promptDiskError(platform::OnDiskError::kCancelOnly);
                return finish(status::kDiskError);
            case WholeFileResult::Exists:
                break;
        }
        switch (conflict.nameExists(result.fileName)) {
            case ConflictChoice::Overwrite:
                overwrite = true;
                break;
            case ConflictChoice::Rename: {
                const std::optional<std::string> typed = conflict.newName();
                if (!typed) return finish(status::kSkipped);
                // conflict is told the name as typed, while result.fileName gets the extension
                // too. Typing "B" for "out/A.eps" makes the next name "B.eps", with nothing kept
                // of the old one.
                conflict.renamed(*typed);
                result.fileName = *typed + renameExtension;
                // The new name may be taken as well, and nobody has agreed to replace that file,
                // so the next pass has to find out and ask again.
                overwrite = false;
                break;
            }
            case ConflictChoice::Exit:
                return finish(status::kNotAccepted);
            case ConflictChoice::Skip:
                return finish(status::kSkipped);
        }
    }
}

}  // namespace

// The directory is cut off first, so a point in it does not count: "shots.png/view" names no
// format. The last point decides, which makes "A.B.TIF" a TIFF; the spelling "tiff" is not
// recognised.
std::optional<ImageFormat> imageFormatOf(const std::string& fileName) {
    const std::string name = titleOf(fileName);
    const size_t point = name.rfind('.');
    if (point == std::string::npos) return std::nullopt;
    std::string extension = name.substr(point + 1);
    // tolower is undefined for negative values, which a plain char above 0x7F can have, hence the
    // step through unsigned char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "tif") return ImageFormat::Tiff;
    if (extension == "eps") return ImageFormat::Eps;
    if (extension == "png") return ImageFormat::Png;
    return std::nullopt;
}

// title matters to EPS alone and pngScale to PNG alone. The clock is read on each call, so two
// calls for one EPS picture can differ in their date line.
std::vector<uint8_t> imageFileBytes(ImageFormat format, const link::ScreenImage& picture,
                                    const std::string& title, int pngScale) {
    switch (format) {
        case ImageFormat::Tiff: {
            const TiffFile tiff = buildTiff(picture);
            return std::vector<uint8_t>(tiff.begin(), tiff.end());
        }
        case ImageFormat::Eps: {
            const std::string eps = buildEps(picture, title, varfile::currentCommentTime());
            return std::vector<uint8_t>(eps.begin(), eps.end());
        }
        case ImageFormat::Png:
            return pngFromDisplayImage(picture, pngScale);
    }
    // Reached for a value outside the enumeration; saveLoop answers the empty result with
    // kInvalidFile.
    return {};
}

SaveResult saveImage(ImageFormat format, const std::string& fileName,
                     const link::ScreenImage& picture, varfile::NameConflict& conflict,
                     const ImageSaveOptions& options) {
    // The function passed in holds references to the arguments, which is enough because saveLoop
    // is done with it before this call returns.
    return saveLoop(fileName, renameExtensionOf(format), conflict, options.exactName,
                    [&](const std::string& name) {
                        return imageFileBytes(format, picture, titleOf(name), options.pngScale);
                    });
}

}  // namespace korvex::display_export
