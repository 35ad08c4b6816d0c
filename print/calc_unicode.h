// The calculator's character codes as Unicode text, for showing printed lines
// on a terminal or in a file instead of drawing them with the printer font.
// Every code has a printable form: codes 0x20 to 0x7E are ASCII, the
// calculator's own symbols are their Unicode characters, and the codes
// without a glyph (0x00, 0xE1 to 0xFF) show as the replacement character.
// No code ever turns into a control character.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvex::print {

// The UTF-8 text of one calculator code: one character, or a few when
// Unicode has no single character for the glyph (the raised -1, a letter
// with a bar or an underline).
std::string_view calcCodeUtf8(uint8_t code);

// The ASCII spelling of one calculator code, for a reader whose character set
// lacks the code's character: ASCII codes as themselves; "E" for the exponent
// mark, "->" for the store arrow, "-" for the negative sign, "<=" ">=" "!="
// for the comparisons, "sqrt", "integral", "^-1" "^2" "^3" "^T" "^r" for the
// raised forms, "/_" for the angle, "deg" for the degree sign, subscript
// digits as digits, accented letters as the bare letter, Greek letters by
// their names ("pi", "theta", "Sigma"), "xbar" and "ybar", "..." for the
// ellipsis, arrows and triangles as "^" "v" "<" ">", bold and inverse letters
// as the letter, filled cells as "#", and "?" for a code without a glyph.
std::string_view calcCodeAscii(uint8_t code);

}  // namespace korvex::print
