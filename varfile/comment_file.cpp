#include "varfile/comment_file.h"

#include <utility>
#include <vector>

#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"
#include "varfile/var_file.h"

namespace korvex::varfile {

namespace {

namespace status = link::status;
using platform::OnDiskError;

template <typename Call>
auto unasked(Call&& call) {
    return platform::diskCall(OnDiskError::kReportNothing, std::forward<Call>(call));
}

// Closes the file, then asks about the device failure that ended the work on
// it (Cancel only), so that the dialog comes once the handle is gone.
link::LinkStatus closeAfterDeviceFailure(platform::FileHandle& h) {
    unasked([&] { return platform::dosClose(h); });
    platform::promptDiskError(OnDiskError::kCancelOnly);
    return status::kDiskError;
}

}  // namespace

link::LinkStatus rewriteComment(const std::string& path, const CommentField& comment) {
    // Opening for writing is the system's test of write access; a file whose
    // permission bits let nobody write it is refused too, even where the
    // system would let this user write it.
    auto opened = platform::diskOpen(path, platform::OpenMode::ReadWrite);
    if (opened.cancelled) return status::kDiskError;
    platform::FileHandle& h = opened.value;
    if (h == platform::kNoFile) return status::kCantOpen;
    if (platform::dosFileReadOnly(h)) return status::kCantOpen;

    std::vector<uint8_t> bytes;
    const link::LinkStatus loaded = readOpenFileImage(h, bytes);
    if (loaded == status::kDiskError) return closeAfterDeviceFailure(h);
    uint8_t* image = bytes.data();
    const link::LinkStatus checked =
        loaded == status::kDone ? rewriteCommentImage(image, bytes.size(), comment) : loaded;
    if (checked != status::kDone) {
        unasked([&] { return platform::dosClose(h); });
        return checked;
    }

    // The comment lies outside the checksum, so writing its field in place
    // needs no new space and cannot spoil the data: the file keeps its
    // inode, its other names, its owner and its mode. A write cut short
    // leaves at worst a comment partly rewritten.
    const long fieldSize = static_cast<long>(kCommentSize);
    const auto written = unasked([&] {
        return platform::dosWriteAt(h, image + kCommentOffset, fieldSize,
                                    static_cast<long>(kCommentOffset));
    });
    if (written.cancelled) return closeAfterDeviceFailure(h);
    bool arrived = written.value == fieldSize;
    if (arrived) {
        const auto synced = unasked([&] { return platform::dosSync(h); });
        if (synced.cancelled) return closeAfterDeviceFailure(h);
        arrived = synced.value;
    }
    const auto closed = unasked([&] { return platform::dosClose(h); });
    if (closed.cancelled) {
        platform::promptDiskError(OnDiskError::kCancelOnly);
        return status::kDiskError;
    }
    return arrived && closed.value ? status::kDone : status::kDiskFull;
}

}  // namespace korvex::varfile
