/*
 * Checks how terminal input turns into 16-bit key words and paste texts. The first tests call
 * decodeTerminalKey, which judges one value by itself. The later ones drive a KeyDecoder, which
 * remembers earlier characters so that it can recognise escape sequences and bracketed pastes.
 * Input enters it through feed, pause and silence, and results are taken out with next until that
 * returns false. Most stream tests go through decodeStream, which does both and renders the
 * results as one string to compare.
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

// A key word holds the scan code in its high byte and the character in its low byte. For example,
// 'a' is 0x1E61 and 'A' is 0x1E41: the same key, 0x1E, with a different character.
TEST(KeyDecoderTest, TerminalInputBecomesBiosKeyWords) {
    struct Case {
        const char* what;
        // Tells curses key codes from characters, since the two number ranges overlap: in ncurses
        // KEY_F(1) is 0x109, which is also the code point of a letter.
        bool isKeyCode;
        uint32_t value;
        uint16_t expected;
    };
    // Terminals differ in what they send for Enter and Backspace, so the character forms and the
    // curses code of each must give the same word.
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
        // Fatal, because the next line dereferences the optional, which is undefined when it is
        // empty.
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
    // Characters are Unicode code points here, not code page 437 bytes. That is why 0x9B is an
    // ignored control, although the byte 0x9B is a printable character in that code page.
    const Case cases[] = {
        {"KEY_RESIZE", true, KEY_RESIZE},
        {"KEY_MOUSE", true, KEY_MOUSE},
        {"NUL", false, 0x00},
        {"C1 control", false, 0x9B},
        {"snowman", false, 0x2603},
        {"a CJK character", false, 0x4E2D},
        {"Greek small beta, not in code page 437", false, 0x03B2},
        {"unassigned control", false, 0x1C},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decodeTerminalKey(c.isKeyCode, c.value).has_value()) << c.what;
    }
}

// A character beyond ASCII that code page 437 holds is typed as its byte,
// with no scan code: a screen that compares letters never takes it for one,
// and a field that takes such a byte stores it.
TEST(KeyDecoderTest, CharactersCodePage437HoldsAreTypedAsTheirBytes) {
    struct Case {
        const char* what;
        uint32_t value;
        uint16_t expected;
    };
    // A value below 0x100 is still translated, not passed through: 0xE9 becomes byte 0x82, and the
    // zero high byte says that no scan code belongs to it.
    const Case cases[] = {
        {"e acute", 0xE9, 0x0082},
        {"u diaeresis", 0xFC, 0x0081},
        {"pound sign", 0xA3, 0x009C},
        {"C cedilla", 0xC7, 0x0080},
        {"one half", 0xBD, 0x00AB},
        {"Greek small alpha", 0x03B1, 0x00E0},
        {"sharp s", 0xDF, 0x00E1},
        {"no-break space", 0xA0, 0x00FF},
        {"box drawing corner", 0x2554, 0x00C9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto key = decodeTerminalKey(false, c.value);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(*key, c.expected);
    }
}

TEST(KeyDecoderTest, EveryPrintableCharacterKeepsItsCode) {
    for (int c = 0x20; c <= 0x7E; ++c) {
        const auto key = decodeTerminalKey(false, static_cast<uint32_t>(c));
        ASSERT_TRUE(key.has_value()) << c;
        EXPECT_EQ(*key & 0xFF, c);
        // The scan code separates these keys from characters beyond ASCII, whose high byte is
        // zero.
        EXPECT_NE(*key >> 8, 0) << "no scan code for " << char(c);
    }
}

// What the decoder makes of a stream of terminal results. In the input a
// '|' is a pause (nothing more ready to read) and a '#' a silence long enough
// to end an open paste; every other byte is one character as get_wch gives
// it. The output shows key words as <hex> and each paste text as [text].
std::string decodeStream(KeyDecoder& decoder, const std::string& input) {
    std::string shown;
    auto drain = [&] {
        TerminalInput out;
        // One character can release several results, so the queue is read until empty: in Esc
        // followed by 'a', the letter brings out both keys.
        while (decoder.next(out)) {
            if (out.isPaste) {
                shown += "[" + out.text + "]";
            } else {
                // Four hex digits, two brackets and the terminating zero take seven bytes, so a
                // 16-bit word fits.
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
            // The cast to an unsigned byte comes first because char may be signed; without it
            // '\xe9' would widen to 0xFFFFFFE9 instead of 0xE9.
            decoder.feed(false, static_cast<uint8_t>(c));
        }
        drain();
    }
    // Input the decoder still holds is not shown. A lone Esc therefore needs a '|' after it before
    // its key word appears.
    return shown;
}

// A pause means different things inside and outside a paste. Outside, "\x1b[12|a" drops the
// unfinished sequence and 'a' is a key. Inside, "ab\x1b[2|01~" hands on "ab" at the pause but
// keeps the half sequence, so "01~" completes the end marker and the Enter after it is a key
// again. Only a silence gives up on an open paste.
TEST(KeyDecoderTest, EscapeSequencesAndBracketedPastes) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\x1b" directly followed by 'a' would be read as one oversized escape.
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
        {"Enter, Tab and Backspace in a paste are text", "\x1b[200~a\rb\td\x7f\x1b[201~\r",
         "[a\rb\td\x7f]<1C0D>"},
        {"colour changes in a paste are dropped whole",
         "\x1b[200~a\x1b[31mb\x1b[0;1;38;5;200mc\x1b[m\x1b[201~", "[abc]"},
        {"two-byte and character set sequences in a paste are dropped whole",
         "\x1b[200~a\x1b"
         "cb\x1b(Bc\x1b)0d\x1b[201~",
         "[abcd]"},
        {"key sequences in a paste are dropped whole",
         "\x1b[200~a\x1bOAb\x1b[1;5Dc\x1b[15~d\x1b[201~", "[abcd]"},
        {"string sequences in a paste are dropped up to BEL or ST",
         "\x1b[200~a\x1b]0;title\x07"
         "b\x1b]8;;http://x\x1b\\c\x1bPq0\x1b\\d\x1b[201~",
         "[abcd]"},
        {"a string sequence left open does not swallow the end marker",
         "\x1b[200~a\x1b]0;tit\x1b[201~b", "[a]<3062>"},
        {"an Esc before a control code is dropped, the code kept", "\x1b[200~a\x1b\rb\x1b\x1b[201~",
         "[a\rb]"},
        {"an escape sequence split by a pause is still dropped whole",
         "\x1b[200~a\x1b[3|1mb\x1b[201~", "[a][b]"},
        {"a paste arriving in pieces is handed on piece by piece", "\x1b[200~abc|def\x1b[201~",
         "[abc][def]"},
        {"an end marker split by a pause still ends the paste", "\x1b[200~ab\x1b[2|01~\r",
         "[ab]<1C0D>"},
        {"what only starts like the end marker is dropped",
         "\x1b[200~a\x1b[202~b\x1b[2010~c\x1b[201~", "[abc]"},
        {"a character beyond ASCII in a paste is its code page 437 byte",
         "\x1b[200~a\xe9"
         "b\x1b[201~",
         "[a\x82"
         "b]"},
        {"an empty paste gives nothing", "\x1b[200~\x1b[201~a", "<1E61>"},
        {"an unterminated paste ends at a silence; keys after it are keys", "\x1b[200~ab\r|#\r",
         "[ab\r]<1C0D>"},
        {"a half end marker before the silence is dropped with the paste", "\x1b[200~ab\x1b[20|#\r",
         "[ab]<1C0D>"},
        {"a silence outside a paste changes nothing", "#a|#", "<1E61>"},
        {"a stray end marker outside a paste is dropped", "\x1b[201~a", "<1E61>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new decoder, so a paste or sequence left open by one row cannot change
        // the next.
        KeyDecoder decoder;
        EXPECT_EQ(decodeStream(decoder, c.input), c.expected);
    }
}

// Characters as get_wch gives them, beyond ASCII: the ones code page 437
// holds become its bytes, the others are dropped as when typed.
TEST(KeyDecoderTest, APasteKeepsTheCharactersCodePage437Holds) {
    KeyDecoder decoder;
    // Only opens the paste; the decoder carries that state into the direct feed calls below.
    decodeStream(decoder, "\x1b[200~");
    // Fed directly because decodeStream passes single bytes and could not deliver 0x2603 or
    // 0x4E2D. Of the nine characters those two are dropped, leaving seven in the text.
    for (uint32_t c : {uint32_t{'C'}, uint32_t{'a'}, uint32_t{'f'}, uint32_t{0xE9}, uint32_t{' '},
                       uint32_t{0x2603}, uint32_t{0xA3}, uint32_t{0x4E2D}, uint32_t{0xFC}}) {
        decoder.feed(false, c);
    }
    EXPECT_EQ(decodeStream(decoder, "\x1b[201~"),
              "[Caf\x82 \x9C\x81"
              "]");
}

TEST(KeyDecoderTest, KeyCodesInsideAPasteAreDropped) {
    KeyDecoder decoder;
    // The 'a' is not lost although this result is ignored: paste text stays in the decoder until a
    // pause or the end marker, so it appears later in "[ab]".
    decodeStream(decoder, "\x1b[200~a");
    decoder.feed(true, static_cast<uint32_t>(KEY_F(1)));
    // As a key code Enter is dropped, whereas a CR character in a paste is kept as text.
    decoder.feed(true, KEY_ENTER);
    EXPECT_TRUE(decoder.inPaste());
    EXPECT_EQ(decodeStream(decoder, "b\x1b[201~"), "[ab]");
    EXPECT_FALSE(decoder.inPaste());
    // The same code that was dropped inside the paste must be a key again once the end marker has
    // closed it.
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
    // With no pause in the input the text comes out as one piece. The final Enter shows that the
    // end marker is still recognised while the 1000 surplus characters are being dropped.
    const std::string shown = decodeStream(decoder, "\x1b[200~" + text + "\x1b[201~\r");
    EXPECT_EQ(shown, "[" + std::string(KeyDecoder::kMaxPasteChars, 'x') + "]<1C0D>");
}

}  // namespace
}  // namespace korvex::platform
