// The printer font: the glyphs whose dots are fixed come out exactly, and no
// glyph uses the eighth row, which the printer would print under the line.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "print/calc_font.h"

namespace korvex::print {
namespace {

// Compares glyph bytes with expected dots. A glyph is five column bytes, stored one after another
// from code 1, and glyphColumns leads from a code to its five bytes. The fixed glyphs are read
// both straight from the table and through that call, so the table and the lookup must agree. The
// other tests cover the codes with a glyph, then codes outside that range.
TEST(CalcFontTest, TellingGlyphsAreExact) {
    struct Case {
        uint8_t code;
        std::array<uint8_t, 5> columns;
    };
    const Case cases[] = {
        {0x20, {0x00, 0x00, 0x00, 0x00, 0x00}}, {0x30, {0x7C, 0x8A, 0x92, 0xA2, 0x7C}},
        {0x41, {0x7E, 0x90, 0x90, 0x90, 0x7E}}, {0x61, {0x04, 0x2A, 0x2A, 0x2A, 0x1E}},
        {0x1A, {0x00, 0x00, 0x20, 0x20, 0x20}}, {0x1B, {0x00, 0x3E, 0x2A, 0x2A, 0x22}},
        {0x7F, {0xFE, 0xD6, 0xD6, 0xD6, 0xFE}}, {0xC1, {0x3C, 0x52, 0x92, 0x94, 0x78}},
        {0xD6, {0x00, 0x00, 0x00, 0x00, 0x00}}, {0xE0, {0xAA, 0x54, 0xAA, 0x54, 0xAA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Code 0x01 starts at 0 and code 0x20 at 31 * 5 = 155. Code 0 would wrap round to a huge
        // index, so it cannot be a case here.
        const size_t at = static_cast<size_t>(c.code - 1) * 5;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(calcFont[at + i], c.columns[i]) << "column " << i;
            EXPECT_EQ(glyphColumns(c.code)[i], c.columns[i]) << "column " << i;
        }
    }
}

TEST(CalcFontTest, EveryGlyphLeavesTheEighthRowClear) {
    // 1120 bytes are 224 glyphs of five columns, codes 0x01 to 0xE0, which is why the blank cells
    // begin again at 0xE1.
    ASSERT_EQ(calcFont.size(), 1120u);
    for (int code = 1; code <= kGlyphCount; ++code) {
        SCOPED_TRACE(code);
        for (int i = 0; i < kGlyphColumns; ++i) {
            EXPECT_EQ(glyphColumns(static_cast<uint8_t>(code))[i] & 0x01, 0);
        }
    }
}

TEST(CalcFontTest, CodesWithoutAGlyphAreABlankCell) {
    for (int code : {0x00, 0xE1, 0xF0, 0xFF}) {
        SCOPED_TRACE(code);
        for (int i = 0; i < kGlyphColumns; ++i)
            EXPECT_EQ(glyphColumns(static_cast<uint8_t>(code))[i], 0);
    }
}

}  // namespace
}  // namespace korvex::print
