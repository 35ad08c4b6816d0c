/*
 * Adds up bytes in 16 bits and compares the sum with a stored word.
 */
#include "varfile/checksum.h"

namespace korvex::varfile {

uint16_t varFileChecksum(const uint8_t* bytes, size_t n) {
    uint16_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + bytes[i]);
    return sum;
}

uint16_t checkVarFileChecksum(const uint8_t* bytes, size_t n) {
    // The buffer must hold n + 2 bytes.
    const uint16_t stored = static_cast<uint16_t>(bytes[n] | (bytes[n + 1] << 8));
    return static_cast<uint16_t>(varFileChecksum(bytes, n) - stored);
}

}  // namespace korvex::varfile
