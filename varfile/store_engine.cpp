#include "varfile/store_engine.h"

#include <cstring>

#include "platform/files/disk_call.h"
#include "varfile/default_comment.h"
#include "varfile/reserved_names.h"
#include "varfile/var_file.h"

namespace korvex::varfile {

namespace {

using link::LinkStatus;
namespace status = link::status;

}  // namespace

StoreOpen openStoreFile(const std::string& path, bool overwrite, StoreFile& file) {
    const platform::Placement placement =
        overwrite ? platform::Placement::Replace : platform::Placement::NewName;
    if (platform::dosStageFile(path, placement, file.staged)) return StoreOpen::Opened;
    switch (platform::dosLastError()) {
        case platform::DosError::FileExists:
            return StoreOpen::Exists;
        case platform::DosError::Device:
            return StoreOpen::DeviceError;
        // Errors not listed above count as a refusal, which storeVariables ends with kCantOpen
        // instead of asking about the name.
        default:
            return StoreOpen::Refused;
    }
}

namespace {

// Writes the file beside its name, as writeStoreFile does, without putting
// it in place: 0, or the failure (the file then given up).
LinkStatus writeStoreBytes(StoreFile& file, FileKind kind, const uint8_t* first, size_t n) {
    if (n < 2) {
        abandonStoreFile(file);
        return status::kInvalidFile;
    }
    const size_t copySize = static_cast<size_t>(readWord(first)) + 2;
    if (copySize > kMaxHeaderCopy || copySize > n) {
        abandonStoreFile(file);
        return status::kInvalidFile;
    }
    if (n + kFileOverhead >= kFileBufferSize) {
        abandonStoreFile(file);
        return status::kFileTooLarge;
    }
    uint8_t header[kMaxHeaderCopy];
    std::memcpy(header, first, copySize);
    uint8_t comment[kCommentFieldSize];
    defaultCommentField(kind, comment);

    long written = 0;
    const LinkStatus result = writeVarFile(file.staged.handle, comment, header, copySize,
                                           first + copySize, n - copySize, written);
    if (result != status::kDone) abandonStoreFile(file);
    return result;
}

// The result of a file that could not be put in place.
LinkStatus placingFailure(platform::DosError error) {
    switch (error) {
        case platform::DosError::DiskFull:
            return status::kDiskFull;
        case platform::DosError::Device:
            return status::kDiskError;
        default:
            return status::kCantOpen;
    }
}

// The result of a file that openStoreFile did not open: a name taken without
// leave to replace it is skipped.
LinkStatus unopenedStatus(StoreOpen opened) {
    switch (opened) {
        case StoreOpen::Exists:
            return status::kSkipped;
        case StoreOpen::DeviceError:
            return status::kDiskError;
        case StoreOpen::Opened:
        case StoreOpen::Refused:
            break;
    }
    return status::kCantOpen;
}

}  // namespace

LinkStatus writeStoreFile(StoreFile& file, FileKind kind, const uint8_t* first, size_t n) {
    const LinkStatus written = writeStoreBytes(file, kind, first, n);
    if (written != status::kDone) return written;
    if (platform::dosPlaceStagedFile(file.staged)) return status::kDone;
    return placingFailure(platform::dosLastError());
}

LinkStatus StoreBatch::add(const std::string& path, FileKind kind, const uint8_t* first, size_t n,
                           bool overwrite) {
    StoreFile file;
    const StoreOpen opened = openStoreFile(path, overwrite, file);
    if (opened != StoreOpen::Opened) return unopenedStatus(opened);
    const LinkStatus written = writeStoreBytes(file, kind, first, n);
    if (written != status::kDone) return written;
    // Set aside at once, so that a batch holds no descriptor per file.
    if (!platform::dosSetAsideStagedFile(file.staged))
        return placingFailure(platform::dosLastError());
    files_.push_back(std::move(file.staged));
    return status::kDone;
}

std::vector<LinkStatus> StoreBatch::place() {
    const std::vector<platform::DosError> placed = platform::dosPlaceStagedFiles(files_);
    files_.clear();
    std::vector<LinkStatus> results;
    results.reserve(placed.size());
    for (const platform::DosError error : placed)
        results.push_back(error == platform::DosError::None ? status::kDone
                                                            : placingFailure(error));
    return results;
}

void abandonStoreFile(StoreFile& file) {
    platform::dosDiscardStagedFile(file.staged);
}

link::LinkStatus storeWithoutAsking(const std::string& path, FileKind kind, const uint8_t* first,
                                    size_t n, bool overwrite) {
    StoreFile file;
    const StoreOpen opened = openStoreFile(path, overwrite, file);
    if (opened != StoreOpen::Opened) return unopenedStatus(opened);
    return writeStoreFile(file, kind, first, n);
}

std::string baseNameOfFile(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // Looked for after the directory is cut off, so a point in a directory name does no harm:
    // DIR.X/ABC gives ABC. Only the last point counts, so A.B.47g gives A.B.
    const size_t point = base.rfind('.');
    if (point != std::string::npos) base.resize(point);
    return base;
}

namespace {

// The outcome of asking for another name.
enum class Renamed { NewName, Skipped, Exited };

// Asks for a new base name until one passes checkFileName or the answer is
// to give up; the new path keeps the extension of path.
Renamed askNewName(NameConflict& conflict, std::string& path) {
    const size_t point = path.rfind('.');
    // Only the extension is carried into the new path, so path has to be a bare file name; a
    // directory in front of it would be dropped.
    const std::string extension = point == std::string::npos ? std::string() : path.substr(point);
    for (;;) {
        const std::optional<std::string> name = conflict.newName();
        if (!name) return Renamed::Skipped;
        const int16_t check = checkFileName(*name);
        if (check != name_check::kUsable) {
            // An answer of Overwrite lands in the default case like Skip: a refused name cannot be
            // forced through.
            switch (conflict.nameRefused(check, *name)) {
                case ConflictChoice::Rename:
                    continue;
                case ConflictChoice::Exit:
                    return Renamed::Exited;
                default:
                    return Renamed::Skipped;
            }
        }
        path = *name + extension;
        // Called before the new name is tried on disk, so it may still prove to be taken and
        // another may be asked for.
        conflict.renamed(*name);
        return Renamed::NewName;
    }
}

}  // namespace

SaveResult storeVariables(const std::string& path, std::span<const uint8_t> bytes, FileKind kind,
                          NameConflict& conflict) {
    using platform::OnDiskError;
    SaveResult result;
    result.fileName = path;
    // Derives the base name at the very end, so that it follows any rename.
    auto finish = [&](LinkStatus s) {
        result.status = s;
        result.baseName = baseNameOfFile(result.fileName);
        return result;
    };
    bool overwrite = false;
    StoreFile file;
    // Each pass tries the current name. If ABC.47g is taken and the user renames it to NEW, the
    // next pass opens NEW.47g, and if that exists too, nameExists is asked again with the new
    // name.
    for (;;) {
        // A device failure while preparing the file offers Retry and Cancel.
        const auto attempt = platform::diskCall(
            OnDiskError::kRetryOrCancel,
            [&] { return openStoreFile(result.fileName, overwrite, file); },
            [&](StoreOpen) { abandonStoreFile(file); });
        if (attempt.cancelled) return finish(status::kDiskError);
        const StoreOpen opened = attempt.value;
        // This break leaves the loop; those inside the switches below leave only their switch and
        // so lead to another attempt.
        if (opened == StoreOpen::Opened) break;
        if (opened == StoreOpen::Refused) return finish(status::kCantOpen);
        // The name is taken.
        switch (conflict.nameExists(result.fileName)) {
            case ConflictChoice::Overwrite:
                overwrite = true;
                break;
            case ConflictChoice::Rename:
                switch (askNewName(conflict, result.fileName)) {
                    case Renamed::NewName:
                        // Permission to replace was given for one name and must not pass to the
                        // next.
                        overwrite = false;
                        break;
                    case Renamed::Skipped:
                        return finish(status::kSkipped);
                    case Renamed::Exited:
                        return finish(status::kNotAccepted);
                }
                break;
            case ConflictChoice::Exit:
                return finish(status::kNotAccepted);
            case ConflictChoice::Skip:
                return finish(status::kSkipped);
        }
    }

    // Once writing has begun, a device failure offers Cancel only.
    const auto written = platform::diskCall(OnDiskError::kCancelOnly, [&] {
        return writeStoreFile(file, kind, bytes.data(), bytes.size());
    });
    if (written.cancelled) return finish(status::kDiskError);
    return finish(written.value);
}

}  // namespace korvex::varfile
