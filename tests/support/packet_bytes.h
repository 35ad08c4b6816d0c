// Link packets built byte by byte in the tests, straight from the packet
// layout (machine id, command, 16-bit length, and for data the data and their
// 16-bit sum), apart from both the program's and the calculator's packet code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/support/var_file_bytes.h"

namespace korvex::testing {

// A packet: header, and for data the data and their sum. A packet without
// data is its 4 header bytes alone.
inline Bytes packetBytes(uint8_t machine, uint8_t command, const Bytes& data = {}) {
    Bytes p = {machine, command};
    appendWord(p, data.size());
    if (data.empty()) return p;
    appendBytes(p, data);
    appendBytes(p, byteSumWord(data));
    return p;
}

inline Bytes concatBytes(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) appendBytes(out, part);
    return out;
}

}  // namespace korvex::testing
