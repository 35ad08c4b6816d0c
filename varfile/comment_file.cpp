#include "varfile/comment_file.h"

#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"
#include "platform/files/staged_file.h"
#include "varfile/var_file.h"

namespace korvex::varfile {

namespace {

namespace status = link::status;
using platform::OnDiskError;

// The changed image replaces the file in one step: it is written whole to a
// temporary file beside it, which takes over the file's permissions and is
// then renamed over it. A failure on the way leaves the old file as it was,
// never a half-written comment. A read-only file is refused here too, also
// for a user whom the system would let write it.
link::LinkStatus writeChangedFile(const std::string& path, const uint8_t* image, size_t length) {
    const platform::FilePiece piece{image, length};
    long written = 0;
    const auto replaced = platform::diskCall(OnDiskError::kCancelOnly, [&] {
        return platform::dosWriteWholeFile(path, platform::Placement::Replace, &piece, 1, written);
    });
    if (replaced.cancelled) return status::kDiskError;
    switch (replaced.value) {
        case platform::WholeFileResult::Written:
            return status::kDone;
        case platform::WholeFileResult::DiskFull:
            return status::kDiskFull;
        case platform::WholeFileResult::Exists:
        case platform::WholeFileResult::CannotCreate:
            return status::kCantOpen;
        case platform::WholeFileResult::DeviceOpening:
        case platform::WholeFileResult::DeviceWriting:
            break;
    }
    return status::kDiskError;
}

}  // namespace

link::LinkStatus rewriteComment(const std::string& path, const CommentField& comment) {
    // Opening for writing is the test of write access: a file that may not
    // be written is refused before anything else happens to it.
    size_t size = 0;
    const link::LinkStatus loaded = loadFileImage(path, platform::OpenMode::ReadWrite, size);
    if (loaded != status::kDone) return loaded;
    uint8_t* image = fileBuffer();
    const link::LinkStatus checked = rewriteCommentImage(image, size, comment);
    if (checked != status::kDone) return checked;
    return writeChangedFile(path, image, size);
}

}  // namespace korvex::varfile
