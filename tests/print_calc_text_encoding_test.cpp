// The calculator's characters and the image blocks in a locale's character
// set: UTF-8 as calc_unicode gives them, another set's own characters where
// it has them, the ASCII spellings for the rest.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/locale_charset.h"
#include "print/calc_codes.h"
#include "print/calc_text_encoding.h"
#include "print/calc_unicode.h"
#include "print/items_as_text.h"

namespace korvex {
namespace {

using print::CalcTextEncoding;

TEST(CalcAscii, EveryCodeHasAPrintableAsciiSpelling) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const std::string_view text = print::calcCodeAscii(static_cast<uint8_t>(code));
        ASSERT_FALSE(text.empty());
        for (char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(c);
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(text, std::string(1, static_cast<char>(code)));
        }
    }
}

TEST(CalcTextEncoding, EachCodeInTheSetOrInItsAsciiSpelling) {
    const platform::LocaleCharset latin1("ISO-8859-1");
    const platform::LocaleCharset ascii("ANSI_X3.4-1968");
    const CalcTextEncoding inLatin1(latin1);
    const CalcTextEncoding inAscii(ascii);
    struct Case {
        uint8_t code;
        const char* latin1;
        const char* ascii;
    } cases[] = {
        {'A', "A", "A"},
        {print::calc::kExponent, "E", "E"},
        {print::calc::kStoreArrow, "->", "->"},
        {print::calc::kNegative, "-", "-"},
        {print::calc::kSquared, "\xB2", "^2"},
        {print::calc::kInverse, "^-1", "^-1"},
        {print::calc::kNotEqual, "!=", "!="},
        {print::calc::kPi, "pi", "pi"},
        {print::calc::kTheta, "theta", "theta"},
        {0x14, "\xB0", "deg"},  // degree
        {0x96, "\xE9", "e"},    // e acute
        {0xB2, "\xC7", "C"},    // C cedilla
        {0x81, "1", "1"},       // subscript one
        {0xCB, "xbar", "xbar"},
        {0x00, "?", "?"},
        {0xFF, "?", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(inLatin1.code(c.code), c.latin1);
        EXPECT_EQ(inAscii.code(c.code), c.ascii);
        EXPECT_EQ(CalcTextEncoding::utf8().code(c.code), print::calcCodeUtf8(c.code));
    }
    std::string line;
    const uint8_t codes[] = {'2', print::calc::kExponent,   print::calc::kNegative,
                             '3', print::calc::kStoreArrow, 'X'};
    inAscii.append(line, codes, sizeof codes);
    EXPECT_EQ(line, "2E-3->X");
}

TEST(CalcTextEncoding, AnImageIsDrawnWhollyInBlocksOrWhollyInAscii) {
    print::PrintItem picture;
    picture.kind = print::PrintItem::Kind::Image;
    picture.codes = {'P', print::calc::kPi};
    picture.image.assign(2 * print::kImageRowBytes, 0);
    // The first eight cells: one of each kind of ASCII cell.
    picture.image[0] = 0b10110001;
    picture.image[1] = 0b10100011;
    picture.image[print::kImageRowBytes + 0] = 0b00001010;
    picture.image[print::kImageRowBytes + 1] = 0b01101111;
    const std::string cells = "'\"./\\:_#";
    const std::string blanks(64 - cells.size(), ' ');
    const std::string rule(64, '-');
    const CalcTextEncoding ascii(platform::LocaleCharset("ANSI_X3.4-1968"));
    EXPECT_EQ(print::itemsAsText({picture}, ascii),
              "Ppi\n+" + rule + "+\n|" + cells + blanks + "|\n+" + rule + "+\n");

    // Code page 437 has the box-drawing lines but not the quadrants: the
    // frame in its lines, the cells in ASCII.
    const CalcTextEncoding cp437(platform::LocaleCharset("IBM437"));
    const std::string blocks = print::imageAsBlocks(picture.image, cp437);
    EXPECT_EQ(blocks.substr(0, 2), "\xDA\xC4");                      // ┌─
    EXPECT_EQ(blocks.substr(67, 1 + cells.size()), "\xB3" + cells);  // │ then the cells
}

}  // namespace
}  // namespace korvex
