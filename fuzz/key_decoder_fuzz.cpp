// The key decoder on arbitrary results of the terminal: each five input bytes
// are one result (a flag byte telling a key code from a character, and the
// 32-bit value). A character the keyboard has no key for gives no key word;
// an ASCII character that gives one keeps its code in the low byte.
#include <cstdint>
#include <cstdlib>

#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using korvex::platform::asciiKeyWord;
    using korvex::platform::decodeTerminalKey;
    for (size_t i = 0; i + 5 <= size; i += 5) {
        const bool isKeyCode = (data[i] & 1) != 0;
        const uint32_t value =
            static_cast<uint32_t>(data[i + 1]) | static_cast<uint32_t>(data[i + 2]) << 8 |
            static_cast<uint32_t>(data[i + 3]) << 16 | static_cast<uint32_t>(data[i + 4]) << 24;
        const auto word = decodeTerminalKey(isKeyCode, value);
        if (!isKeyCode && value > 0x7F && word) std::abort();
        if (!isKeyCode && value >= 0x20 && value < 0x7F) {
            if (!word || (*word & 0xFF) != value) std::abort();
        }
    }
    for (size_t i = 0; i < size; ++i) {
        const auto word = asciiKeyWord(data[i]);
        if (data[i] > 0x7F && word) std::abort();
        if (data[i] >= 0x20 && data[i] < 0x7F && (!word || (*word & 0xFF) != data[i])) std::abort();
    }
    return 0;
}
