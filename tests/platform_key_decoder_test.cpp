#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/terminal/keyboard.h"

namespace korvex::platform {
namespace {

TEST(KeyDecoderTest, TerminalInputBecomesBiosKeyWords) {
    struct Case {
        const char* what;
        bool isKeyCode;
        uint32_t value;
        uint16_t expected;
    };
    const Case cases[] = {
        {"CR", false, '\r', keys::kEnter},
        {"LF", false, '\n', keys::kEnter},
        {"KEY_ENTER", true, KEY_ENTER, keys::kEnter},
        {"DEL byte", false, 0x7F, keys::kBackspace},
        {"BS byte", false, 0x08, keys::kBackspace},
        {"KEY_BACKSPACE", true, KEY_BACKSPACE, keys::kBackspace},
        {"Esc", false, 0x1B, keys::kEsc},
        {"Tab", false, '\t', keys::kTab},
        {"F1", true, static_cast<uint32_t>(KEY_F(1)), keys::kF1},
        {"F5", true, static_cast<uint32_t>(KEY_F(5)), keys::kF5},
        {"F10", true, static_cast<uint32_t>(KEY_F(10)), keys::kF10},
        {"Home", true, KEY_HOME, keys::kHome},
        {"End", true, KEY_END, keys::kEnd},
        {"Up", true, KEY_UP, keys::kUp},
        {"Down", true, KEY_DOWN, keys::kDown},
        {"Left", true, KEY_LEFT, keys::kLeft},
        {"Right", true, KEY_RIGHT, keys::kRight},
        {"PgUp", true, KEY_PPAGE, keys::kPgUp},
        {"PgDn", true, KEY_NPAGE, keys::kPgDn},
        {"Ins", true, KEY_IC, keys::kIns},
        {"Del", true, KEY_DC, keys::kDel},
        {"a", false, 'a', 0x1E61},
        {"A", false, 'A', 0x1E41},
        {"space", false, ' ', 0x3920},
        {"tilde", false, '~', 0x297E},
        {"Ctrl-C arrives as a key", false, 0x03, 0x2E03},
        {"Ctrl-S arrives as a key", false, 0x13, 0x1F13},
    };
    for (const Case& c : cases) {
        const auto key = decodeTerminalKey(c.isKeyCode, c.value);
        ASSERT_TRUE(key.has_value()) << c.what;
        EXPECT_EQ(*key, c.expected) << c.what;
    }
}

TEST(KeyDecoderTest, InputWithoutAKeyIsIgnored) {
    struct Case {
        const char* what;
        bool isKeyCode;
        uint32_t value;
    };
    const Case cases[] = {
        {"KEY_RESIZE", true, KEY_RESIZE},
        {"KEY_MOUSE", true, KEY_MOUSE},
        {"NUL", false, 0x00},
        {"e acute", false, 0xE9},
        {"C1 control", false, 0x9B},
        {"snowman", false, 0x2603},
        {"unassigned control", false, 0x1C},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decodeTerminalKey(c.isKeyCode, c.value).has_value()) << c.what;
    }
}

TEST(KeyDecoderTest, EveryPrintableCharacterKeepsItsCode) {
    for (int c = 0x20; c <= 0x7E; ++c) {
        const auto key = decodeTerminalKey(false, static_cast<uint32_t>(c));
        ASSERT_TRUE(key.has_value()) << c;
        EXPECT_EQ(*key & 0xFF, c);
        EXPECT_NE(*key >> 8, 0) << "no scan code for " << char(c);
    }
}

}  // namespace
}  // namespace korvex::platform
