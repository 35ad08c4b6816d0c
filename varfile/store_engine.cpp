#include "varfile/store_engine.h"

#include <cstring>

#include "varfile/default_comment.h"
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
        default:
            return StoreOpen::Refused;
    }
}

LinkStatus writeStoreFile(StoreFile& file, FileKind kind, const uint8_t* first, size_t n) {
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
    if (result != status::kDone) {
        abandonStoreFile(file);
        return result;
    }
    if (platform::dosPlaceStagedFile(file.staged)) return status::kDone;
    switch (platform::dosLastError()) {
        case platform::DosError::DiskFull:
            return status::kDiskFull;
        case platform::DosError::Device:
            return status::kDiskError;
        default:
            return status::kCantOpen;
    }
}

void abandonStoreFile(StoreFile& file) {
    platform::dosDiscardStagedFile(file.staged);
}

link::LinkStatus storeWithoutAsking(const std::string& path, FileKind kind, const uint8_t* first,
                                    size_t n, bool overwrite) {
    StoreFile file;
    switch (openStoreFile(path, overwrite, file)) {
        case StoreOpen::Opened:
            return writeStoreFile(file, kind, first, n);
        case StoreOpen::Exists:
            return status::kSkipped;
        case StoreOpen::Refused:
            return status::kCantOpen;
        case StoreOpen::DeviceError:
            return status::kDiskError;
    }
    return status::kCantOpen;
}

}  // namespace korvex::varfile
