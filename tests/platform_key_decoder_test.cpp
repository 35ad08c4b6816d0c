/*
 * Checks how terminal input becomes 16-bit key words, with the scan code in the high byte and the
 * character in the low byte, and how pasted text is kept apart from keys. decodeTerminalKey
 * translates one input without any memory. KeyDecoder sits above that and remembers unfinished
 * escape sequences and open pastes between feeds. Its user feeds one input at a time, reports a
 * pause or a longer silence, and calls next() until it returns false. Those two signals matter
 * because an Esc or half a marker cannot be judged until it is known whether more follows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/terminal/key_decoder.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/terminal/keyboard.h"

namespace korvex::platform {
namespace {

TEST(KeyDecoderTest, TerminalInputBecomesBiosKeyWords) {
    struct Case {
        const char* what;
        // Curses key codes and characters share a number range: KEY_DOWN has the same value as the
        // character U+0102. The flag is what tells them apart.
        bool isKeyCode;
        uint32_t value;
        uint16_t expected;
    };
    // Different inputs may mean one key: CR, LF and KEY_ENTER all give Enter, and both 0x7F and
    // 0x08 give Backspace. For letters the scan code names the physical key, so "a" is 0x1E61 and
    // "A" is 0x1E41, with the same 0x1E.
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
        // Must be fatal, because reading an empty optional below is undefined. It also ends the
        // test at the first such row.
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
    // Characters above 0x7E other than DEL have no key word here, and neither do window or mouse
    // events. They give an empty result, not a zero word.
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
        // The cast to char makes the message show the character and not its number.
        EXPECT_NE(*key >> 8, 0) << "no scan code for " << char(c);
    }
}

// What the decoder makes of a stream of terminal results. In the input a
// '|' is a pause (nothing more ready to read) and a '#' a silence long enough
// to end an open paste; every other byte is one character as get_wch gives
// it. The output shows key words as <hex> and each paste text as [text].
std::string decodeStream(KeyDecoder& decoder, const std::string& input) {
    // Holds the output of this call only. The decoder belongs to the caller, so a paste left open
    // by one call can be continued by the next.
    std::string shown;
    // One input can release several results: for Esc followed by "a", the Esc is held back and
    // both keys come out at the "a".
    auto drain = [&] {
        TerminalInput out;
        while (decoder.next(out)) {
            if (out.isPaste) {
                shown += "[" + out.text + "]";
            } else {
                // Six visible characters and the closing zero need seven bytes.
                char word[8];
                std::snprintf(word, sizeof word, "<%04X>", out.key);
                shown += word;
            }
        }
    };
    for (char c : input) {
        if (c == '|') {
            decoder.pause();
        } else if (c == '#') {
            decoder.silence();
        } else {
            // Going through uint8_t keeps 0xE9 as 0xE9. A signed char would widen to 0xFFFFFFE9.
            decoder.feed(false, static_cast<uint8_t>(c));
        }
        drain();
    }
    return shown;
}

TEST(KeyDecoderTest, EscapeSequencesAndBracketedPastes) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    // Some literals are split after "\x1b" because a hex escape takes every hex digit that
    // follows, so "\x1ba" would be one number. In a paste, a pause hands on the text so far but
    // holds back a possible end marker: "ab\x1b[2|01~" gives "ab" once and still ends. A silence
    // gives up waiting, so a held "\x1b[20" becomes text and the paste closes. Outside a paste, a
    // pause turns a lone Esc into a key but drops a longer unfinished sequence.
    const Case cases[] = {
        {"typed keys", "a\r", "<1E61><1C0D>"},
        {"a lone Esc is the Esc key once nothing follows", "\x1b|", "<011B>"},
        {"Esc just before a letter: both keys",
         "\x1b"
         "a",
         "<011B><1E61>"},
        {"two Escs at once", "\x1b\x1b|", "<011B><011B>"},
        {"an unknown control sequence is dropped whole", "\x1b[38;5u\r", "<1C0D>"},
        {"an unknown SS3 sequence is dropped whole", "\x1bOz\r", "<1C0D>"},
        {"an unfinished control sequence is dropped at a pause", "\x1b[12|a", "<1E61>"},
        {"a paste gives its text and no keys", "\x1b[200~ab c\x1b[201~", "[ab c]"},
        {"Enter, Esc, Tab and Backspace in a paste are text",
         "\x1b[200~a\rb\x1b"
         "c\td\x7f\x1b[201~\r",
         "[a\rb\x1b"
         "c\td\x7f]<1C0D>"},
        {"a paste arriving in pieces is handed on piece by piece", "\x1b[200~abc|def\x1b[201~",
         "[abc][def]"},
        {"an end marker split by a pause still ends the paste", "\x1b[200~ab\x1b[2|01~\r",
         "[ab]<1C0D>"},
        {"what only starts like the end marker is text", "\x1b[200~a\x1b[202~b\x1b\x1b[201~",
         "[a\x1b[202~b\x1b]"},
        {"characters beyond ASCII in a paste are dropped",
         "\x1b[200~a\xe9"
         "b\x1b[201~",
         "[ab]"},
        {"an empty paste gives nothing", "\x1b[200~\x1b[201~a", "<1E61>"},
        {"an unterminated paste ends at a silence; keys after it are keys", "\x1b[200~ab\r|#\r",
         "[ab\r]<1C0D>"},
        {"a half end marker before the silence is text", "\x1b[200~ab\x1b[20|#\r",
         "[ab][\x1b[20]<1C0D>"},
        {"a silence outside a paste changes nothing", "#a|#", "<1E61>"},
        {"a stray end marker outside a paste is dropped", "\x1b[201~a", "<1E61>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new decoder for each row keeps an open paste or a half sequence from reaching the next
        // row.
        KeyDecoder decoder;
        EXPECT_EQ(decodeStream(decoder, c.input), c.expected);
    }
}

TEST(KeyDecoderTest, KeyCodesInsideAPasteAreDropped) {
    KeyDecoder decoder;
    // Nothing comes out yet: the "a" waits for a pause or the end marker, which is why "[ab]"
    // appears as one piece below.
    decodeStream(decoder, "\x1b[200~a");
    decoder.feed(true, static_cast<uint32_t>(KEY_F(1)));
    // KEY_ENTER is dropped, unlike the CR character, which counts as text inside a paste.
    decoder.feed(true, KEY_ENTER);
    EXPECT_TRUE(decoder.inPaste());
    EXPECT_EQ(decodeStream(decoder, "b\x1b[201~"), "[ab]");
    EXPECT_FALSE(decoder.inPaste());
    // The same key code that was dropped in the paste gives a key again after it.
    decoder.feed(true, static_cast<uint32_t>(KEY_F(1)));
    TerminalInput out;
    ASSERT_TRUE(decoder.next(out));
    EXPECT_EQ(out.key, keys::kF1);
}

// A paste of any length takes bounded memory: its first characters are kept,
// the rest is dropped up to its end marker, and what follows is keys again.
TEST(KeyDecoderTest, AVeryLongPasteKeepsItsFirstCharactersOnly) {
    KeyDecoder decoder;
    const std::string text(KeyDecoder::kMaxPasteChars + 1000, 'x');
    // No pause occurs, so the text comes out as one piece. The end marker must still be recognised
    // after the limit is reached, or the final CR would be lost as paste text.
    const std::string shown = decodeStream(decoder, "\x1b[200~" + text + "\x1b[201~\r");
    EXPECT_EQ(shown, "[" + std::string(KeyDecoder::kMaxPasteChars, 'x') + "]<1C0D>");
}

}  // namespace
}  // namespace korvex::platform
