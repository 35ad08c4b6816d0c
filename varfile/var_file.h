// Variable files: the fixed signature, a 42-byte comment, the data length N,
// a data section of VarEntry records and a 16-bit checksum of the data
// section. A whole file is read and checked at once; its reader owns the
// bytes and works on them in place.
//
// Offset  Size  Field
//      0    11  signature: the eight characters "**ZQ47**", then 26, 12, 0
//     11    42  comment
//     53     2  N, little-endian
//     55     N  data section
//   55+N     2  checksum of the data section
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::varfile {

// The most bytes a whole file may take: files of this size or more are
// refused, and every buffer a whole file or a receive lands in has this size.
constexpr size_t kFileBufferSize = 43000;
constexpr size_t kSignatureSize = 11;
constexpr size_t kCommentOffset = 11;
constexpr size_t kCommentSize = 42;
constexpr size_t kDataLengthOffset = 53;
constexpr size_t kDataOffset = 55;
constexpr size_t kFileOverhead = 57;  // everything but the data section
constexpr size_t kMaxNameLength = 8;

// The 11 signature bytes every variable file begins with: "**ZQ47**", 26,
// 12, 0.
constexpr std::array<uint8_t, kSignatureSize> kFileSignature = {'*', '*', 'Z', 'Q', '4', '7',
                                                                '*', '*', 26,  12,  0};
constexpr const uint8_t* fileSignature() {
    return kFileSignature.data();
}

// A variable file read whole: the result of reading and checking it, and
// then (status kDone) its bytes, which the caller owns.
struct VarFileBytes {
    link::LinkStatus status = link::status::kCantOpen;
    std::vector<uint8_t> bytes;  // the whole file when status is kDone, else empty
    const uint8_t* image() const { return bytes.data(); }
};

// Reads the whole file at path and checks it.
// kDone: valid. kCantOpen: cannot be opened. kInvalidFile: too large (43000
// bytes or more, refused before anything is read), short, wrong signature,
// length not N + 57, N = 0, wrong checksum, or entries that do not tile the
// data section. kDiskError: a disk error the user cancelled in the
// disk-error prompt (Retry and Cancel around the open, Cancel only after the
// length, read and close).
VarFileBytes readVarFile(const std::string& path);
// The same into a buffer the caller keeps (an engine that owns its buffer):
// the status alone.
link::LinkStatus readVarFile(const std::string& path, std::span<uint8_t, kFileBufferSize> buffer);

// The reading half of readVarFile, without the checks, from a file already
// open, which stays open: the whole file into bytes. kDone, kCantOpen (its
// length cannot be had), kInvalidFile (43000 bytes or more, or a short read)
// or kDiskError after a device failure that nobody has been asked about yet: the caller closes the
// file first and then asks (platform::promptDiskError with kCancelOnly).
link::LinkStatus readOpenFileImage(const platform::FileHandle& h, std::vector<uint8_t>& bytes);

// The checks that readVarFile makes, on a file image of `length` bytes (for
// callers that read the file themselves). The image must hold `length`
// readable bytes.
link::LinkStatus checkVarFileImage(const uint8_t* image, size_t length);

// True when the n bytes of a data section are exactly a chain of entries:
// each entry's header holds at least its type and name length and its name
// (at most 8 characters), except that a print-screen image's header may end
// with its type (H = 3, no name), and the last entry ends at byte n. When the first
// entry is a backup (type 29), the section is that entry's header followed
// by exactly three parts (a 16-bit length L and L bytes each).
bool checkEntryChain(const uint8_t* data, size_t n);

// The lengths L of the three parts of a backup entry that checkEntryChain
// has accepted (entry: its header length word).
std::array<uint16_t, 3> backupPartLengths(const uint8_t* entry);

// Writes a variable file to an open handle as six writes: the signature, the
// 42 comment bytes, N, the first entry's header copy, the rest of the data
// section and the checksum. The header length word of the copy is set to
// firstHeaderSize - 2 before writing; N is firstHeaderSize + restSize.
// bytesWritten receives the total that reached the file.
// kDone: all N + 57 bytes written. kDiskFull: fewer bytes written (the disk
// is full). kDiskError: a critical error was recorded during a write; the
// flag in platform::criticalError() is left set and nobody is asked (the
// caller closes the file, then asks with
// platform::promptDiskError(kCancelOnly)). kInvalidFile: the parts do not
// make a file (a header copy shorter than 2 bytes, or N above 65535); nothing
// is written. Writing stops at the first failed or short write.
link::LinkStatus writeVarFile(const platform::FileHandle& handle, const uint8_t* comment,
                              uint8_t* firstHeader, size_t firstHeaderSize, const uint8_t* rest,
                              size_t restSize, long& bytesWritten);

// Little-endian 16-bit word at p.
inline uint16_t readWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void writeWord(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

// Fields of a file image in the buffer.
inline uint16_t varFileDataLength(const uint8_t* image) {
    return readWord(image + kDataLengthOffset);
}
inline const uint8_t* varFileData(const uint8_t* image) {
    return image + kDataOffset;
}

// One variable inside a data section:
//   0  2  header length H (= 4 + n)
//   2  2  data length D
//   4  1  type
//   5  1  name length n (a print-screen image's header may end before it)
//   6  n  name
// 6+n  2  data length D again (at 2 + H)
// 8+n  D  data
class VarEntry {
  public:
    explicit VarEntry(const uint8_t* start) : start_(start) {}

    const uint8_t* start() const { return start_; }
    uint16_t headerLength() const { return readWord(start_); }
    // The second copy of D, the one that precedes the data.
    uint16_t dataLength() const { return readWord(start_ + 2 + headerLength()); }
    VarType type() const { return start_[4]; }
    // 0 for a header without a name length (a print-screen image's H = 3).
    uint8_t nameLength() const { return headerLength() >= 4 ? start_[5] : 0; }
    const uint8_t* name() const { return start_ + 6; }
    std::string nameText() const {
        return std::string(reinterpret_cast<const char*>(name()), nameLength());
    }
    const uint8_t* data() const { return start_ + 4 + headerLength(); }
    // Bytes the entry occupies: H + D + 4.
    size_t size() const { return static_cast<size_t>(headerLength()) + dataLength() + 4; }

  private:
    const uint8_t* start_;
};

// The start of the entry behind the given one (start + H + D + 4).
const uint8_t* nextVarEntry(const uint8_t* entry);
uint8_t* nextVarEntry(uint8_t* entry);

}  // namespace korvex::varfile
