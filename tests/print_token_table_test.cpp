// The token texts and their spacing flags, and the system value names.
#include <gtest/gtest.h>

#include "print/token_table.h"

namespace {

using korvex::print::systemValueTable;
using korvex::print::tokenTable;

// Seventeen codes: 0x00, 0x2D, the thirteen from 0x32 to 0x3E, 0x44 and 0xFF. Some, such as 0x32
// and 0x33, take their text from the bytes that follow them in an equation, so a fixed text would
// not do.
bool isSpecial(int code) {
    return code == 0x00 || code == 0x2D || (code >= 0x32 && code <= 0x3E) || code == 0x44 ||
           code == 0xFF;
}

TEST(TokenTable, EveryOrdinaryCodeHasAShortTextAndOnlyTheSpecialCodesHaveNone) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto& row = tokenTable[static_cast<size_t>(code)];
        if (isSpecial(code)) {
            EXPECT_FALSE(row.present());
        } else {
            ASSERT_TRUE(row.present());
            EXPECT_LE(row.text.size(), 8u);
        }
    }
}

TEST(TokenTable, FlagsFollowTheFirstAndLastCharacterOfEveryText) {
    auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // Codes 0 and 255 can be left out because both are special and have no text.
    for (int code = 1; code < 255; ++code) {
        const auto& row = tokenTable[static_cast<size_t>(code)];
        // An empty text has no first or last character to read.
        if (!row.present()) continue;
        SCOPED_TRACE(code);
        const auto first = static_cast<unsigned char>(row.text.front());
        const auto last = static_cast<unsigned char>(row.text.back());
        EXPECT_EQ(row.spaceBefore, letter(first));
        // Digits count only at the end: a text that starts with a digit gets no space before it,
        // but one that ends with a digit gets a space after it.
        EXPECT_EQ(row.spaceAfter, letter(last) || (last >= '0' && last <= '9'));
    }
}

TEST(TokenTable, RowsThatTellTheRulesApart) {
    struct Case {
        int code;
        std::string_view text;
        bool before;
        bool after;
    };
    // A blank or symbol at either end switches off the flag on that side: "P2Reg " starts with a
    // letter but ends with a blank, so only the first flag is set.
    const Case cases[] = {
        {0x12, "round", true, true},     {0x4D, "P2Reg ", true, false},
        {0xD8, "If ", true, false},      {0xA7, "e^", true, false},
        {0xE4, "IS>", true, false},      {0x01, "\x05Rec", false, true},
        {0x60, "+", false, false},       {0x30, " or ", false, false},
        {0x10, "(", false, false},       {0x6F, "\xD6", false, false},
        {0xAB, "sin\x11 ", true, false}, {0xF1, "\xCD\x10", false, false},
        {0x0B, "\x1C", false, false},    {0xFE, "LU", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto& row = tokenTable[static_cast<size_t>(c.code)];
        EXPECT_EQ(row.text, c.text);
        EXPECT_EQ(row.spaceBefore, c.before);
        EXPECT_EQ(row.spaceAfter, c.after);
    }
}

TEST(SystemValueTable, FiftyThreeNamesWithTheCalculatorSymbols) {
    // Stops the test on a wrong size, so that index 52 is not read past the end.
    ASSERT_EQ(systemValueTable.size(), 53u);
    EXPECT_EQ(systemValueTable[0], "zxScl");
    EXPECT_EQ(systemValueTable[11], "\xC1Step");
    EXPECT_EQ(systemValueTable[28], "\xBEx");
    EXPECT_EQ(systemValueTable[34], "\xBF");
    // The literal is split because a hex escape would otherwise take the 0 as another digit.
    EXPECT_EQ(systemValueTable[45],
              "\xC3"
              "0");
    EXPECT_EQ(systemValueTable[52], "yStat");
}

}  // namespace
