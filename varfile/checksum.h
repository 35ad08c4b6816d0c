// The 16-bit byte sum used by variable files and link packets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex::varfile {

// Sum of n bytes taken as 0-255, modulo 65536.
uint16_t varFileChecksum(const uint8_t* bytes, size_t n);

// The same sum minus the little-endian word stored right behind the n bytes:
// 0 exactly when the stored checksum is right.
uint16_t checkVarFileChecksum(const uint8_t* bytes, size_t n);

}  // namespace korvex::varfile
