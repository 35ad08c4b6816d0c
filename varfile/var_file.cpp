#include "varfile/var_file.h"

#include <array>
#include <cstring>

#include "platform/files/disk_call.h"
#include "varfile/checksum.h"

namespace korvex::varfile {

namespace {

using link::LinkStatus;
namespace status = link::status;

constexpr int kBackupParts = 3;
// A non-backup header holds at least the data length, type and name length.
constexpr uint16_t kMinHeaderLength = 4;
// A backup header must reach its type byte (offset 4 of the entry).
constexpr uint16_t kMinBackupHeaderLength = 3;
// A print-screen image's header is its data length and type alone.
constexpr uint16_t kMinImageHeaderLength = 3;
constexpr size_t kMaxDataLength = 0xFFFF;

using platform::diskCall;
using platform::OnDiskError;

// Walks a backup entry's header and three parts; true when they end at n.
bool backupTiles(const uint8_t* data, size_t n) {
    // Length words do not count themselves, hence the 2. With a header of 9 and parts of 100, 50
    // and 10 bytes, p goes 11, 113, 165, 177, so n must be 177.
    size_t p = 2 + static_cast<size_t>(readWord(data));
    for (int part = 0; part < kBackupParts; ++part) {
        if (p + 2 > n) return false;
        p += 2 + static_cast<size_t>(readWord(data + p));
        if (p > n) return false;
    }
    return p == n;
}

}  // namespace

bool checkEntryChain(const uint8_t* data, size_t n) {
    if (n < 2) return false;
    const uint16_t firstHeader = readWord(data);
    // A header of 3 bytes covers offsets 2 to 4, so both length tests must come before data[4] is
    // read. A backup is sorted out here because its three parts do not fit the walk below.
    if (firstHeader >= kMinBackupHeaderLength && 2 + static_cast<size_t>(firstHeader) <= n &&
        data[4] == vartype::kBackup) {
        return backupTiles(data, n);
    }
    size_t p = 0;
    while (p < n) {
        if (p + 2 > n) return false;
        const VarEntry entry(data + p);
        const uint16_t h = entry.headerLength();
        if (h < kMinImageHeaderLength) return false;
        // Header and the second copy of D must lie inside the section before
        // anything behind the length word is looked at.
        if (p + 2 + h + 2 > n) return false;
        // The name length byte exists only from h = 4 on, so it is read only in the else branch. A
        // name of 5 characters then needs h to be at least 9.
        if (h < kMinHeaderLength) {
            // A print-screen image's header ends with its type: no name.
            if (entry.type() != vartype::kDisplayImage) return false;
        } else if (entry.nameLength() > kMaxNameLength ||
                   kMinHeaderLength + entry.nameLength() > h) {
            return false;
        }
        // The size is H + D + 4: with H = 7 and D = 9 the next entry begins 20 bytes further on.
        // The chain is accepted only if its last entry ends exactly at n.
        p += entry.size();
        if (p > n) return false;
    }
    return true;
}

LinkStatus checkVarFileImage(const uint8_t* image, size_t length) {
    // The lower bound ensures that the signature and the length word are there before they are
    // read.
    if (length < kFileOverhead || length >= kFileBufferSize) return status::kInvalidFile;
    if (std::memcmp(image, fileSignature(), kSignatureSize) != 0) return status::kInvalidFile;
    const size_t n = varFileDataLength(image);
    // The length is tested first so that the checksum never reads past the file.
    if (n + kFileOverhead != length) return status::kInvalidFile;
    if (checkVarFileChecksum(image + kDataOffset, n) != 0) return status::kInvalidFile;
    if (n == 0) return status::kInvalidFile;
    if (!checkEntryChain(image + kDataOffset, n)) return status::kInvalidFile;
    return status::kDone;
}

namespace {

// The whole of an open file, or of the file at path, into a buffer of
// kFileBufferSize bytes.
LinkStatus readOpenImageInto(const platform::FileHandle& h, uint8_t* buffer, size_t& length) {
    length = 0;
    const auto size =
        diskCall(OnDiskError::kReportNothing, [&] { return platform::dosFileLength(h); });
    if (size.cancelled) return status::kDiskError;
    if (size.value < 0) return status::kCantOpen;
    // Negative sizes must be gone by now: cast to unsigned, -1 would be a huge number and give
    // kInvalidFile instead of kCantOpen.
    if (static_cast<unsigned long>(size.value) >= kFileBufferSize) return status::kInvalidFile;
    const auto got = diskCall(OnDiskError::kReportNothing,
                              [&] { return platform::dosRead(h, buffer, size.value); });
    if (got.cancelled) return status::kDiskError;
    if (got.value != size.value) return status::kInvalidFile;
    // Set only after a full read, so on a failure length stays 0.
    length = static_cast<size_t>(size.value);
    return status::kDone;
}

LinkStatus loadImageInto(const std::string& path, platform::OpenMode mode, uint8_t* buffer,
                         size_t& length) {
    length = 0;
    auto opened = platform::diskOpen(path, mode);
    if (opened.cancelled) return status::kDiskError;
    platform::FileHandle& h = opened.value;
    if (h == platform::kNoFile) return status::kCantOpen;

    // The file is closed before the user is told of a failure behind the
    // open, so the dialog is asked for only once the handle is gone.
    const LinkStatus read = readOpenImageInto(h, buffer, length);
    // The file is closed whatever the read gave. A failed close counts as a disk error even after
    // a good read, which is why length is cleared again below.
    const auto closed =
        diskCall(OnDiskError::kReportNothing, [&] { return platform::dosClose(h); });
    if (read == status::kDiskError || closed.cancelled) {
        length = 0;
        platform::promptDiskError(OnDiskError::kCancelOnly);
        return status::kDiskError;
    }
    if (read != status::kDone) length = 0;
    return read;
}

}  // namespace

LinkStatus readOpenFileImage(const platform::FileHandle& h, std::vector<uint8_t>& bytes) {
    bytes.assign(kFileBufferSize, 0);
    size_t length = 0;
    const LinkStatus read = readOpenImageInto(h, bytes.data(), length);
    bytes.resize(length);
    return read;
}

VarFileBytes readVarFile(const std::string& path) {
    VarFileBytes file;
    file.bytes.assign(kFileBufferSize, 0);
    size_t length = 0;
    file.status = loadImageInto(path, platform::OpenMode::Read, file.bytes.data(), length);
    if (file.status == status::kDone) file.status = checkVarFileImage(file.bytes.data(), length);
    file.bytes.resize(file.status == status::kDone ? length : 0);
    return file;
}

LinkStatus readVarFile(const std::string& path, std::span<uint8_t, kFileBufferSize> buffer) {
    size_t length = 0;
    const LinkStatus loaded = loadImageInto(path, platform::OpenMode::Read, buffer.data(), length);
    if (loaded != status::kDone) return loaded;
    // A failed check leaves the loaded bytes in the buffer, so only the returned status tells
    // whether they can be used.
    return checkVarFileImage(buffer.data(), length);
}

std::array<uint16_t, 3> backupPartLengths(const uint8_t* entry) {
    std::array<uint16_t, 3> lengths{};
    // No bounds are tested here: entry must be a backup that checkEntryChain has accepted.
    size_t p = 2 + static_cast<size_t>(readWord(entry));
    for (uint16_t& length : lengths) {
        length = readWord(entry + p);
        p += 2 + static_cast<size_t>(length);
    }
    return lengths;
}

LinkStatus writeVarFile(const platform::FileHandle& handle, const uint8_t* comment,
                        uint8_t* firstHeader, size_t firstHeaderSize, const uint8_t* rest,
                        size_t restSize, long& bytesWritten) {
    bytesWritten = 0;
    // The data length is stored in 16 bits, hence the limit of 65535. The lower limit for a file
    // that can be read back is tested in writeStoreFile, not here.
    if (firstHeaderSize < 2 || firstHeaderSize + restSize > kMaxDataLength) {
        return status::kInvalidFile;
    }
    // Changes the caller's header, and must come before the checksum, which covers this word.
    writeWord(firstHeader, static_cast<uint16_t>(firstHeaderSize - 2));
    const uint16_t n = static_cast<uint16_t>(firstHeaderSize + restSize);
    uint8_t lengthBytes[2];
    writeWord(lengthBytes, n);
    uint8_t checksumBytes[2];
    // The data lies in two places, so the two checksums are added and cut to 16 bits: 0xFFF0 and
    // 0x0020 give 0x0010.
    writeWord(checksumBytes, static_cast<uint16_t>(varFileChecksum(firstHeader, firstHeaderSize) +
                                                   varFileChecksum(rest, restSize)));

    struct Piece {
        const void* bytes;
        size_t size;
    };
    // Listed in file order. Only firstHeader and rest are counted in the length word and the
    // checksum.
    const Piece pieces[] = {
        {fileSignature(), kSignatureSize}, {comment, kCommentSize}, {lengthBytes, 2},
        {firstHeader, firstHeaderSize},    {rest, restSize},        {checksumBytes, 2},
    };
    for (const Piece& piece : pieces) {
        const long count = static_cast<long>(piece.size);
        const auto written = diskCall(OnDiskError::kReportNothing, [&] {
            return platform::dosWrite(handle, piece.bytes, count);
        });
        // Added before the tests below, so bytesWritten includes the part of a piece that got out
        // before a failure.
        if (written.value > 0) bytesWritten += written.value;
        // Tested before the count, so that a device failure is not reported as a full disk.
        if (written.cancelled) return status::kDiskError;
        if (written.value != count) return status::kDiskFull;
    }
    return status::kDone;
}

// Tests no bounds. Behind the last entry the result is the end of the section, so a caller must
// compare it with that end before reading on.
const uint8_t* nextVarEntry(const uint8_t* entry) {
    return entry + VarEntry(entry).size();
}

uint8_t* nextVarEntry(uint8_t* entry) {
    return entry + VarEntry(entry).size();
}

}  // namespace korvex::varfile
