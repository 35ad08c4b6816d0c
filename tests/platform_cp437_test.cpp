/*
 * Checks how a code page 437 byte is turned into something a terminal can show: a Unicode glyph, a
 * line-drawing glyph or a plain ASCII character. The conversions are called directly and share no
 * state here, so the tests can run in any order. A few known bytes pin the table's content, while
 * sweeps over the byte range check that nothing unprintable or ambiguous comes out.
 */
#include <gtest/gtest.h>

#include "platform/terminal/cp437.h"

namespace korvex::platform {
namespace {

bool isControl(char32_t c) {
    // Covers 0x00-0x1F, DEL and 0x80-0x9F, which a terminal may act on instead of drawing.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

TEST(Cp437Test, GlyphsOfTheBytesTheScreensUse) {
    struct Case {
        uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x10, U'►'}, {0x1E, U'▲'},      {0x1F, U'▼'}, {0x41, U'A'},
        {0x7F, U'⌂'}, {0x82, U'é'}, {0xB0, U'░'}, {0xB3, U'│'},      {0xBA, U'║'}, {0xBB, U'╗'},
        {0xBC, U'╝'}, {0xC4, U'─'}, {0xC8, U'╚'}, {0xC9, U'╔'},      {0xCD, U'═'}, {0xDB, U'█'},
        {0xE1, U'ß'}, {0xE3, U'π'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << std::hex << int(c.byte);
    }
}

TEST(Cp437Test, NoByteBecomesAControlCharacterInAnyMode) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        EXPECT_FALSE(isControl(cp437ToUnicode(byte))) << std::hex << b;
        const char ascii = cp437AsciiFallback(byte);
        EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << std::hex << b;
        // Printable ASCII must come through unchanged; 0x7F is left out because its glyph is a
        // house, not DEL.
        if (b >= 0x20 && b <= 0x7E) {
            EXPECT_EQ(cp437ToUnicode(byte), char32_t(b));
            EXPECT_EQ(ascii, char(b));
        }
    }
}

TEST(Cp437Test, EveryGlyphIsDistinctExceptTheTwoBlanks) {
    // 0x00 and 0x20 both show a space; any other clash is a typo in the table.
    for (int a = 1; a < 256; ++a) {
        // Starting b above a compares a pair once; 0xFF still counts as distinct from 0x20 because
        // it maps to the no-break space U+00A0.
        for (int b = a + 1; b < 256; ++b) {
            EXPECT_NE(cp437ToUnicode(uint8_t(a)), cp437ToUnicode(uint8_t(b)))
                << std::hex << a << " " << b;
        }
    }
}

TEST(Cp437Test, BoxStylesFallBackToLineDrawingAndAscii) {
    // The four box styles, in the order top-left, horizontal, top-right,
    // vertical, bottom-right, bottom-left.
    const uint8_t styles[4][6] = {{0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8},
                                  {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xD4},
                                  {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xD3},
                                  {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0}};
    const AltGlyph expected[6] = {AltGlyph::UpperLeft, AltGlyph::Horizontal, AltGlyph::UpperRight,
                                  AltGlyph::Vertical,  AltGlyph::LowerRight, AltGlyph::LowerLeft};
    // Double and mixed corners collapse onto one line-drawing glyph: 0xC9, 0xD5, 0xD6 and 0xDA all
    // give UpperLeft.
    for (const auto& style : styles) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(cp437AltGlyph(style[i]), expected[i]) << std::hex << int(style[i]);
        }
    }
    EXPECT_EQ(cp437AsciiFallback(0xC9), '+');
    EXPECT_EQ(cp437AsciiFallback(0xCD), '=');
    EXPECT_EQ(cp437AsciiFallback(0xC4), '-');
    EXPECT_EQ(cp437AsciiFallback(0xBA), '|');
    EXPECT_EQ(cp437AsciiFallback(0x82), 'e');
    // A byte that is no box character has no line-drawing form.
    EXPECT_EQ(cp437AltGlyph('A'), AltGlyph::None);
}

}  // namespace
}  // namespace korvex::platform
