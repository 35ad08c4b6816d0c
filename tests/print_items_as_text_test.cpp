// Calculator codes as Unicode text and print items as terminal text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/calc_codes.h"
#include "print/calc_unicode.h"
#include "print/items_as_text.h"
#include "tests/support/utf8_check.h"

namespace korvex {
namespace {

using korvex::testing::decodeUtf8;
using korvex::testing::isControlCharacter;

TEST(CalcUnicode, EveryCodeIsPrintableUtf8) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const std::string text(print::calcCodeUtf8(static_cast<uint8_t>(code)));
        std::vector<char32_t> chars;
        ASSERT_TRUE(decodeUtf8(text, chars));
        // A code without a symbol still needs some text; 0x00 and 0xFF, for example, give U+FFFD.
        ASSERT_FALSE(chars.empty());
        for (char32_t c : chars)
            EXPECT_FALSE(isControlCharacter(c)) << std::hex << static_cast<uint32_t>(c);
        // From space to '~' the codes equal ASCII. 0x7F is left out, being a control character
        // there.
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(text, std::string(1, static_cast<char>(code)));
        }
    }
}

// One code may become more than one character, as kInverse does with a raised minus and a raised
// one.
TEST(CalcUnicode, SymbolsOfTheLayouts) {
    struct Case {
        uint8_t code;
        const char* text;
    } cases[] = {
        {print::calc::kNegative, "⁻"},
        {print::calc::kExponent, "ᴇ"},
        {print::calc::kTheta, "θ"},
        {print::calc::kPi, "π"},
        {print::calc::kStoreArrow, "→"},
        {print::calc::kSquareRoot, "√"},
        {print::calc::kInverse, "⁻¹"},
        {print::calc::kSquared, "²"},
        {print::calc::kLessEqual, "≤"},
        {print::calc::kNotEqual, "≠"},
        {print::calc::kCapitalDelta, "Δ"},
        {print::calc::kConvertArrow, "▸"},
        {0x80, "₀"},
        {0x89, "₉"},
        {0xB2, "Ç"},
        {0xCA, "Ω"},
        {0x00, "\uFFFD"},
        {0xFF, "\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(print::calcCodeUtf8(c.code), c.text);
    }
}

// Each character of a picture stands for two by two pixels, so 128 pixels across take 64
// characters, and three rows take two lines. Row 0, pixel 0 is the upper left quarter of the first
// character; row 1, pixel 127 the lower right quarter of the last. The missing fourth row counts
// as light, which leaves an upper half block for row 2.
TEST(ItemsAsText, LinesBlankLinesAndImages) {
    print::PrintItems items;
    items.push_back(print::lineItem({'X', ' ', print::calc::kNegative, '5'}));
    items.push_back(print::blankLineItem());
    print::PrintItem picture;
    picture.kind = print::PrintItem::Kind::Image;
    picture.codes = {'P', 'I', 'C'};
    picture.image.assign(3 * print::kImageRowBytes, 0);
    picture.image[0] = 0x80;                              // row 0, pixel 0
    picture.image[print::kImageRowBytes + 15] = 0x01;     // row 1, pixel 127
    picture.image[2 * print::kImageRowBytes + 0] = 0xC0;  // row 2, pixels 0 and 1: an odd last row
    items.push_back(picture);

    std::string rule;
    for (int i = 0; i < 64; ++i) rule += "─";
    // The 64 characters between the borders, less the first and the last, which the expected text
    // spells out.
    std::string blank62;
    for (int i = 0; i < 62; ++i) blank62 += " ";
    const std::string expected =
        "X ⁻5\n\nPIC\n┌" + rule + "┐\n│▘" + blank62 + "▗│\n│▀" + blank62 + " │\n└" + rule + "┘\n";
    EXPECT_EQ(print::itemsAsText(items), expected);
}

}  // namespace
}  // namespace korvex
