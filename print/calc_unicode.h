// The calculator's character codes as Unicode text, for showing printed lines
// on a terminal or in a file instead of drawing them with the printer font.
// Every code has a printable form: codes 0x20 to 0x7E are ASCII, the
// calculator's own symbols are their Unicode characters, and the codes
// without a glyph (0x00, 0xE1 to 0xFF) show as the replacement character.
// No code ever turns into a control character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvex::print {

// The UTF-8 text of one calculator code: one character, or a few when
// Unicode has no single character for the glyph (the raised -1, a letter
// with a bar or an underline).
std::string_view calcCodeUtf8(uint8_t code);

// Appends the UTF-8 text of a line of calculator codes to out.
void appendCalcTextUtf8(std::string& out, const uint8_t* codes, size_t count);

}  // namespace korvex::print
