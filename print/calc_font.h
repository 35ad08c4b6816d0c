// The calculator's 5 by 7 dot font, as the printer draws it: every printed
// text line is graphics made from these glyphs, so the calculator's own
// symbols come out exactly as the calculator shows them.
#pragma once

#include <array>
#include <cstdint>

namespace korvex::print {

constexpr int kGlyphCount = 224;  // character codes 1 to 224 (0x01-0xE0)
constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;

// Glyph of code c at byte (c - 1) * 5: five dot columns, left to right; bit 7
// is the top row, bit 1 the seventh row, bit 0 is always clear. A set bit is
// a printed dot.
extern const std::array<uint8_t, kGlyphCount * kGlyphColumns> calcFont;

// The five columns of a code: its glyph for 1 to 224, a blank cell for 0 and
// for 0xE1 to 0xFF, which have no glyph.
const uint8_t* glyphColumns(uint8_t code);

}  // namespace korvex::print
