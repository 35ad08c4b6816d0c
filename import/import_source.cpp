/*
 * Pulls a text file through an AsciiImportReader one block at a time and returns only disk
 * failures as its status; errors in the text stay in the reader until the caller takes them with
 * finish().
 */
#include "import/import_source.h"

#include <vector>

#include "import/ascii_import.h"
#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"

namespace korvex::ascii_import {

namespace {

namespace status = link::status;
using platform::OnDiskError;

// Large enough that a long text costs few reads.
constexpr long kBlockSize = 64 * 1024;

}  // namespace

link::LinkStatus readImportSource(const std::string& name, AsciiImportReader& reader) {
    auto opened = platform::diskOpen(name, platform::OpenMode::Read);
    if (opened.cancelled) return status::kDiskError;
    platform::FileHandle& h = opened.value;
    if (h == platform::kNoFile) return status::kCantOpen;

    // The file is closed before the user is asked about a failure while
    // reading.
    std::vector<uint8_t> buffer(kBlockSize);
    uint8_t* const block = buffer.data();
    // A reader that refused its choice when built, such as a 60 x 60 real matrix (3600 numbers
    // against 2800), wants nothing, so the file is opened and closed unread.
    while (reader.wantsMore()) {
        const auto got = platform::diskCall(
            OnDiskError::kReportNothing, [&] { return platform::dosRead(h, block, kBlockSize); });
        if (got.cancelled) {
            platform::dosClose(h);
            platform::promptDiskError(OnDiskError::kCancelOnly);
            return status::kDiskError;
        }
        if (got.value < 0) return status::kCantOpen;
        if (got.value == 0) break;
        // The answer of feed() can be dropped: the loop condition asks the reader the same.
        reader.feed(block, static_cast<size_t>(got.value));
    }
    const auto closed =
        platform::diskCall(OnDiskError::kReportNothing, [&] { return platform::dosClose(h); });
    // A cancelled close fails the import even when the reader has the whole text.
    if (closed.cancelled) {
        platform::promptDiskError(OnDiskError::kCancelOnly);
        return status::kDiskError;
    }
    return status::kDone;
}

}  // namespace korvex::ascii_import
