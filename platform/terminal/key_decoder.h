// Turns what the terminal delivers into BIOS key words (scan code * 256 +
// character code), the form the key buffer holds.
#pragma once

#include <cstdint>
#include <optional>

namespace korvex::platform {

// One result of ncurses' get_wch: a function key code (KEY_F(1), KEY_UP,
// KEY_ENTER, ...) when isKeyCode, else a character. Gives no key for input the
// program has no key for (characters beyond ASCII, unknown function keys,
// KEY_RESIZE).
std::optional<uint16_t> decodeTerminalKey(bool isKeyCode, uint32_t value);

// The key word a US keyboard produces for an ASCII character: the character
// code with the scan code of its key; CR and LF give Enter, 0x7F and 0x08
// Backspace, 0x1B Esc, 0x09 Tab, control codes 0x01-0x1A the Ctrl+letter
// words. No key for bytes above 0x7F.
std::optional<uint16_t> asciiKeyWord(uint8_t ch);

}  // namespace korvex::platform
