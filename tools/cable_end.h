#pragma once

// The PC end of a virtual cable file, for the port emulations in tools/ (the
// parport's FUSE file and the preloaded serial port). Written from the cable
// file's published layout and nothing else:
//   bytes 0-7 "ZQCABLE1"; byte 8 the PC end's data register; byte 9 the
//   calculator end's release bits; bytes 12-15 and 16-19 the two ends' write
//   counts (little-endian, each end adds 1 after every store of its byte);
//   a 4096-byte file; an empty file is made a fresh cable with 3 in bytes 8
//   and 9. Wire k is high when bit k is set in both bytes.
//
// A reading through an emulated port takes far longer than one of a real
// port, so the calculator may release a wire and pull one again between two
// of the program's readings. The calculator pulls only after a release, so a
// reading that finds a newer pull than the one it last reported (the
// calculator's count two past the count at which that pull was first seen,
// or the other wire pulled) reports the calculator's wires released for
// that one reading.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cable_end {

constexpr size_t kCableSize = 4096;
constexpr char kCableMagic[] = "ZQCABLE1";
constexpr size_t kPcByte = 8;
constexpr size_t kCalcByte = 9;
constexpr size_t kPcCount = 12;
constexpr size_t kCalcCount = 16;

inline uint32_t load32(uint8_t* map, size_t offset) {
    uint32_t v = std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(map + offset)).load();
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

inline void store32(uint8_t* map, size_t offset, uint32_t value) {
    uint32_t v = 0;
    auto* b = reinterpret_cast<uint8_t*>(&v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(map + offset)).store(v);
}

enum class Prepared {
    Ready,
    NoStat,      // fstat failed (errno says why)
    NotWritten,  // the fresh cable could not be written
    NotACable,
};

// Makes the empty file open read-write on fd a fresh cable, or checks that
// the file there is one.
inline Prepared prepareCable(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return Prepared::NoStat;
    if (st.st_size == 0) {
        uint8_t image[kCableSize] = {};
        std::memcpy(image, kCableMagic, 8);
        image[kPcByte] = 3;
        image[kCalcByte] = 3;
        return pwrite(fd, image, sizeof image, 0) == static_cast<ssize_t>(sizeof image)
                   ? Prepared::Ready
                   : Prepared::NotWritten;
    }
    char magic[8] = {};
    return st.st_size == static_cast<off_t>(kCableSize) &&
                   pread(fd, magic, sizeof magic, 0) == static_cast<ssize_t>(sizeof magic) &&
                   std::memcmp(magic, kCableMagic, 8) == 0
               ? Prepared::Ready
               : Prepared::NotACable;
}

// The calculator's release bits and its count, from a steady reading: the
// count, the byte, the count again, until the two counts agree.
inline uint8_t readCalc(uint8_t* map, uint32_t& count) {
    uint8_t bits = 3;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const uint32_t before = load32(map, kCalcCount);
        bits = std::atomic_ref<uint8_t>(map[kCalcByte]).load() & 3;
        count = load32(map, kCalcCount);
        if (before == count) break;
    }
    return bits;
}

// The calculator's wires as the readings report them, a release between two
// readings included (see the head of this file).
struct CalcWires {
    // As last reported, and the calculator's count at the reading where they
    // were first reported.
    uint8_t reported = 3;
    uint32_t since = 0;

    // What a reading that found these bits at this count reports.
    uint8_t report(uint8_t bits, uint32_t count) {
        if (bits != 3 && reported != 3 &&
            (bits != reported || static_cast<int32_t>(count - since) >= 2)) {
            bits = 3;
        }
        if (bits != reported) {
            reported = bits;
            since = count;
        }
        return bits;
    }
};

}  // namespace cable_end
