#include <gtest/gtest.h>

#include "platform/terminal/cell_look.h"

namespace korvex::platform {
namespace {

TEST(CellLookTest, PcColoursMapToCursesColours) {
    // black blue green cyan red magenta brown grey, then the bright ones.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(cursesColour(pc), expected[pc]) << pc;
}

TEST(CellLookTest, ColourTerminals) {
    struct Case {
        uint8_t attribute;
        ColourDepth depth;
        int fg, bg;
        bool bold;
    };
    const Case cases[] = {
        {0x1E, ColourDepth::Sixteen, 11, 4, false},  // yellow on blue
        {0x4F, ColourDepth::Sixteen, 15, 1, false},  // white on red
        {0x07, ColourDepth::Sixteen, 7, 0, false},
        {0x9E, ColourDepth::Sixteen, 11, 4, false},  // blink bit ignored
        {0x1E, ColourDepth::Eight, 3, 4, true},      // bright becomes bold
        {0x4F, ColourDepth::Eight, 7, 1, true},
        {0x71, ColourDepth::Eight, 4, 7, false},
        {0xF0, ColourDepth::Eight, 0, 7, false},
    };
    for (const Case& c : cases) {
        const CellLook look = cellLook(c.attribute, c.depth);
        EXPECT_EQ(look.fg, c.fg) << std::hex << int(c.attribute);
        EXPECT_EQ(look.bg, c.bg) << std::hex << int(c.attribute);
        EXPECT_EQ(look.bold, c.bold) << std::hex << int(c.attribute);
        EXPECT_FALSE(look.reverse);
        EXPECT_FALSE(look.blank);
    }
}

TEST(CellLookTest, MonochromeRenditions) {
    struct Case {
        uint8_t attribute;
        bool bold, reverse, blank;
    };
    const Case cases[] = {
        {0x07, false, false, false},  // normal
        {0x0F, true, false, false},   // bright
        {0x70, false, true, false},   // reverse: the highlight bar
        {0x7F, true, false, false},   // white on grey: fg not the darker side
        {0x78, true, true, false},   {0x00, false, false, true},  // invisible
        {0x80, false, false, true},  {0x1E, true, false, false},  // colour numbers of a static menu
        {0x74, false, true, false},
    };
    for (const Case& c : cases) {
        const CellLook look = cellLook(c.attribute, ColourDepth::Monochrome);
        EXPECT_EQ(look.bold, c.bold) << std::hex << int(c.attribute);
        EXPECT_EQ(look.reverse, c.reverse) << std::hex << int(c.attribute);
        EXPECT_EQ(look.blank, c.blank) << std::hex << int(c.attribute);
    }
}

// What the terminal descriptions of this system report (infocmp colors#,
// pairs#): xterm, screen, tmux and linux have 8 colours and 64 pairs.
TEST(CellLookTest, ColourDepthOfATerminal) {
    struct Case {
        const char* what;
        int colours, pairs;
        ColourDepth depth;
    };
    const Case cases[] = {
        {"xterm, screen, tmux, linux", 8, 64, ColourDepth::Eight},
        {"xterm-16color", 16, 256, ColourDepth::Sixteen},
        {"xterm-256color", 256, 65536, ColourDepth::Sixteen},
        {"16 colours, too few pairs for all", 16, 64, ColourDepth::Eight},
        {"8 colours, few pairs", 8, 16, ColourDepth::Eight},
        {"no pairs to use", 8, 1, ColourDepth::Monochrome},
        {"no colours", 0, 0, ColourDepth::Monochrome},
        {"fewer than 8", 4, 16, ColourDepth::Monochrome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(colourDepthFor(c.colours, c.pairs), c.depth);
    }
}

TEST(CellLookTest, NoColorCountsWhenSetAndNotEmpty) {
    EXPECT_FALSE(noColourRequested(nullptr));
    EXPECT_FALSE(noColourRequested(""));
    EXPECT_TRUE(noColourRequested("1"));
    EXPECT_TRUE(noColourRequested("0"));
}

}  // namespace
}  // namespace korvex::platform
