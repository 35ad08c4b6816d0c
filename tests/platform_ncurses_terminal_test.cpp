// Runs the real backend on a pseudo-terminal in a child process and looks at
// what reaches the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"
#include "tests/support/pty_child.h"

namespace korvex::platform {
namespace {

using testing::PtyChild;

struct PtyRun {
    int exitCode = -1;
    std::string output;
};

// Runs body on a terminal of its own in the UTF-8 locale until it ends, and
// keeps all it wrote there. Child exit codes: 0 fine, 10 start failed, 11 a
// check in the child failed.
PtyRun runOnPty(int columns, int rows, const char* term, const std::function<int()>& body) {
    PtyChild child(columns, rows, term, [&body] {
        setenv("LC_ALL", "C.UTF-8", 1);
        return body();
    });
    PtyRun run;
    if (!child.started()) return run;
    child.readToEnd();
    run.exitCode = child.exitCode();
    run.output = child.output();
    return run;
}

void putText(int col, int row, const char* text, uint8_t attribute) {
    for (; *text; ++text, ++col) {
        videoMemory().bytes[(row * kScreenCols + col) * 2] = static_cast<uint8_t>(*text);
        videoMemory().bytes[(row * kScreenCols + col) * 2 + 1] = attribute;
    }
}

TEST(NcursesTerminalTest, ShowsCp437GlyphsAndNeverPassesModelBytesThrough) {
    const PtyRun run = runOnPty(80, 25, "xterm-256color", [] {
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) return 10;
        if (terminal.monochrome()) return 11;
        resetVideoMemory();
        putText(0, 0, "\xC9\xCD\xBB", 0x1E);
        // Bytes a hostile file name could carry: ESC sequences and a bell.
        putText(10, 5, "\x1b]0;pwned\x07", 0x07);
        putText(10, 6, "\x1b[31mRED", 0x07);
        putText(0, 24, "bottom\x01", 0x70);
        videoMemory().bytes[(24 * kScreenCols + 79) * 2] = 0xFE;
        terminal.present(videoMemory());
        terminal.stop();
        return 0;
    });
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), std::string::npos)
        << "double box corners";
    EXPECT_NE(run.output.find("\xE2\x86\x90]0;pwned\xE2\x80\xA2"), std::string::npos)
        << "ESC and BEL shown as their glyphs";
    EXPECT_EQ(run.output.find("\x1b]0;"), std::string::npos);
    EXPECT_EQ(run.output.find('\x07'), std::string::npos);
    EXPECT_EQ(run.output.find("\x1b[31mRED"), std::string::npos);
    EXPECT_NE(run.output.find("bottom\xE2\x98\xBA"), std::string::npos);
}

TEST(NcursesTerminalTest, TooSmallTerminalShowsAMessageInstead) {
    const PtyRun run = runOnPty(70, 20, "xterm-256color", [] {
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) return 10;
        resetVideoMemory();
        putText(0, 0, "MODEL-TEXT", 0x07);
        terminal.present(videoMemory());
        terminal.stop();
        return 0;
    });
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("KORVEX needs a terminal of at least 80x25; this one is 70x20."),
              std::string::npos);
    EXPECT_EQ(run.output.find("MODEL-TEXT"), std::string::npos);
}

TEST(NcursesTerminalTest, TerminalWithoutColoursPlaysMonochrome) {
    const PtyRun run = runOnPty(80, 25, "xterm-mono", [] {
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) return 10;
        const bool mono = terminal.monochrome();
        terminal.stop();
        return mono ? 0 : 11;
    });
    EXPECT_EQ(run.exitCode, 0);
}

// The parameters of every SGR sequence (ESC [ ... m) in what reached the
// terminal: which colours and renditions were asked for.
std::set<int> sgrCodes(const std::string& output) {
    std::set<int> codes;
    for (size_t at = output.find("\x1b["); at != std::string::npos;
         at = output.find("\x1b[", at + 1)) {
        size_t end = at + 2;
        while (end < output.size() &&
               (std::isdigit(static_cast<unsigned char>(output[end])) || output[end] == ';')) {
            ++end;
        }
        if (end >= output.size() || output[end] != 'm') continue;
        const std::string params = output.substr(at + 2, end - at - 2);
        size_t from = 0;
        while (from <= params.size()) {
            const size_t semi = std::min(params.find(';', from), params.size());
            codes.insert(semi > from ? std::stoi(params.substr(from, semi - from)) : 0);
            from = semi + 1;
        }
    }
    return codes;
}

// Yellow on blue (a frame), bright white on black, black on light grey (the
// highlight bar) on terminals of 8 and 256 colours, and under NO_COLOR: set
// and not empty, no colour at all, with bold and reverse still drawn.
TEST(NcursesTerminalTest, ColoursFollowTheTerminalAndNoColor) {
    struct Case {
        const char* what;
        const char* term;
        const char* noColor;  // nullptr: unset
        bool monochrome;
        std::set<int> asked;      // codes that must be among the SGR parameters
        std::set<int> forbidden;  // codes that must not
    };
    std::set<int> everyColour;
    for (int c = 30; c <= 49; ++c) everyColour.insert(c);
    for (int c = 90; c <= 107; ++c) everyColour.insert(c);
    const Case cases[] = {
        {"8 colours: bright yellow as bold yellow",
         "xterm",
         nullptr,
         false,
         {1, 33, 44, 30, 47},
         {93}},
        {"the Linux console", "linux", nullptr, false, {1, 33, 44, 30, 47}, {}},
        {"256 colours: bright yellow itself",
         "xterm-256color",
         nullptr,
         false,
         {93, 44, 30, 47},
         {}},
        {"NO_COLOR empty changes nothing", "xterm", "", false, {1, 33, 44}, {}},
        {"NO_COLOR: bold and reverse only", "xterm", "1", true, {1, 7}, everyColour},
        {"NO_COLOR on 256 colours", "xterm-256color", "yes", true, {1, 7}, everyColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PtyRun run = runOnPty(80, 25, c.term, [&c] {
            if (c.noColor) {
                setenv("NO_COLOR", c.noColor, 1);
            } else {
                unsetenv("NO_COLOR");
            }
            NcursesTerminal terminal;
            std::string error;
            if (!terminal.start(error)) return 10;
            const bool monochrome = terminal.monochrome();
            resetVideoMemory();
            putText(0, 0, "FRAME", 0x1E);
            putText(0, 1, "BRIGHT", 0x0F);
            putText(0, 2, "HIGHLIGHT", 0x70);
            terminal.present(videoMemory());
            terminal.stop();
            return monochrome == c.monochrome ? 0 : 11;
        });
        ASSERT_EQ(run.exitCode, 0);
        const std::set<int> codes = sgrCodes(run.output);
        for (int code : c.asked) EXPECT_TRUE(codes.count(code)) << "no SGR " << code;
        for (int code : c.forbidden) EXPECT_FALSE(codes.count(code)) << "SGR " << code;
        EXPECT_EQ(run.output.find("38;5"), std::string::npos);
    }
}

// A terminal that cannot place the cursor is refused before anything is
// written to it or any of its modes changes, with the capability it lacks.
TEST(NcursesTerminalTest, TerminalWithoutCursorAddressingIsRefusedUntouched) {
    const PtyRun run = runOnPty(80, 25, "dumb", [] {
        termios before = {};
        termios after = {};
        tcgetattr(STDIN_FILENO, &before);
        NcursesTerminal terminal;
        std::string error;
        const bool started = terminal.start(error);
        tcgetattr(STDIN_FILENO, &after);
        if (started || terminal.running()) return 11;
        if (std::memcmp(&before, &after, sizeof before) != 0) return 12;
        return error.find("TERM=dumb") != std::string::npos &&
                       error.find("cursor addressing") != std::string::npos &&
                       error.find("cup") != std::string::npos
                   ? 0
                   : 13;
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

// The message on a terminal too small for the screen names the keys that end
// the program: each of them asks for the end as SIGTERM does, and no key
// reaches the screens behind the message.
TEST(NcursesTerminalTest, TheKeysTheTooSmallMessageNamesEndTheProgram) {
    struct Case {
        const char* what;
        const char* typed;
    };
    const Case cases[] = {
        {"q", "q"}, {"Q", "Q"}, {"Esc", "\033"}, {"F10", "\033[21~"}, {"Ctrl-C", "\003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyChild child(60, 20, "xterm-256color", [] {
            NcursesTerminal terminal;
            std::string error;
            if (!terminal.start(error)) return 10;
            resetTermination();
            resetVideoMemory();
            terminal.present(videoMemory());
            if (write(STDOUT_FILENO, "READY", 5) != 5) return 12;
            uint16_t key = 0;
            bool keyArrived = false;
            for (int round = 0; !terminationRequested() && round < 100; ++round) {
                terminal.waitForInput(100);
                keyArrived = terminal.pollKey(key) || keyArrived;
            }
            terminal.stop();
            return terminationRequested() && !keyArrived ? 0 : 11;
        });
        ASSERT_TRUE(child.started());
        child.readUntil("READY");
        EXPECT_NE(child.output().find("Ctrl-C"), std::string::npos)
            << "the message names no way out";
        ASSERT_TRUE(child.type(c.typed));
        child.readUntilQuiet(3000);
        EXPECT_EQ(child.exitCode(), 0);
    }
}

TEST(NcursesTerminalTest, KeysArriveAsBiosKeyWords) {
    // The child reads what this side types on the master end of its terminal.
    PtyChild child(80, 25, "xterm-256color", [] {
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) return 10;
        // The terminal is raw now: tell the other side to type.
        if (write(STDOUT_FILENO, "READY", 5) != 5) return 12;
        uint16_t got[4] = {};
        int n = 0;
        for (int round = 0; n < 4 && round < 100; ++round) {
            terminal.waitForInput(100);
            uint16_t key = 0;
            while (n < 4 && terminal.pollKey(key)) got[n++] = key;
        }
        terminal.stop();
        return got[0] == 0x3B00 && got[1] == 0x1C0D && got[2] == 0x2E03 && got[3] == 0x011B ? 0
                                                                                            : 11;
    });
    ASSERT_TRUE(child.started());
    child.readUntil("READY");
    // F1 (xterm's SS3 P), Enter, Ctrl-C (raw mode delivers it as a key) and
    // an Esc on its own.
    ASSERT_TRUE(child.type("\033OP\r\003\033"));
    child.readToEnd();
    EXPECT_EQ(child.exitCode(), 0);
}

// A sequence the terminal description does not know (Home as another
// terminal sends it) is dropped whole instead of arriving as Esc and the rest;
// an Esc on its own, or just before another key, is still Esc.
TEST(NcursesTerminalTest, UnknownEscapeSequencesAreDroppedWhole) {
    PtyChild child(80, 25, "xterm-256color", [] {
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) return 10;
        if (write(STDOUT_FILENO, "READY", 5) != 5) return 12;
        // Anything of the sequences that got through would come first.
        const uint16_t expected[] = {0x1C0D, 0x011B, 0x011B, 0x4400, 0x011B, 0x011B};
        constexpr int kExpected = sizeof expected / sizeof expected[0];
        uint16_t got[kExpected] = {};
        int n = 0;
        for (int round = 0; n < kExpected && round < 30; ++round) {
            terminal.waitForInput(100);
            uint16_t key = 0;
            while (n < kExpected && terminal.pollKey(key)) got[n++] = key;
        }
        terminal.stop();
        return n == kExpected && std::equal(got, got + n, expected) ? 0 : 11;
    });
    ASSERT_TRUE(child.started());
    child.readUntil("READY");
    // Home as "ESC [ 1 ~", a parameterised sequence, "ESC O" with a final
    // xterm has no key for, then Enter, then a lone Esc.
    ASSERT_TRUE(child.type("\033[1~\033[38;5u\033Oz\r"));
    child.readUntilQuiet(300);
    // A lone Esc; then Esc typed just before F10, and two Escs at once: keys
    // all of them.
    ASSERT_TRUE(child.type("\033"));
    child.readUntilQuiet(300);
    ASSERT_TRUE(child.type("\033\033[21~\033\033"));
    child.readUntilQuiet(3000);
    EXPECT_EQ(child.exitCode(), 0);
}

// Asked for marked pastes, the terminal delivers a marked paste as one paste
// mark with its text: Enter in it is text, an escape sequence in it is
// dropped whole, a character beyond ASCII is its code page 437 byte; and the
// terminal is given back with marked pastes off.
TEST(NcursesTerminalTest, MarkedPastesArriveAsTextAndAreSwitchedOffOnTheWayOut) {
    PtyChild child(80, 25, "xterm-256color", [] {
        setenv("LC_ALL", "C.UTF-8", 1);
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) return 10;
        terminal.setBracketedPaste(true);
        if (write(STDOUT_FILENO, "READY", 5) != 5) return 12;
        uint16_t got[3] = {};
        std::string text;
        int n = 0;
        for (int round = 0; n < 3 && round < 100; ++round) {
            terminal.waitForInput(100);
            uint16_t key = 0;
            while (n < 3 && terminal.pollKey(key)) {
                if (key == keys::kPastedText) text += terminal.takePastedText();
                got[n++] = key;
            }
        }
        // The paste may come in more than one piece: only its marks and the
        // keys around it matter here.
        const bool ok = got[0] == 0x1E61 && got[1] == keys::kPastedText &&
                        (got[2] == keys::kEnter || got[2] == keys::kPastedText);
        terminal.stop();
        const std::string expected =
            "b\rc\x82"
            "d";
        return ok && text.rfind(expected, 0) == 0 ? 0 : 11;
    });
    ASSERT_TRUE(child.started());
    child.readUntil("READY");
    const size_t ready = child.output().find("READY");
    ASSERT_NE(ready, std::string::npos);
    EXPECT_NE(child.output().rfind("\033[?2004h", ready), std::string::npos);
    ASSERT_TRUE(child.type("a\033[200~b\rc\033[31m\xc3\xa9\033[0md\033[201~\r"));
    child.readUntilQuiet(3000);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_NE(child.output().find("\033[?2004l", ready), std::string::npos)
        << "marked pastes left on for the shell";
}

// Keys typed while the terminal is too small act on screens nobody can see:
// they are dropped. Once the terminal is large enough keys arrive again.
TEST(NcursesTerminalTest, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
    PtyChild child(40, 10, "xterm-256color", [] {
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) return 10;
        resetVideoMemory();
        terminal.present(videoMemory());
        if (write(STDOUT_FILENO, "READY", 5) != 5) return 12;
        // The first key that arrives must be the Enter typed after the
        // resize (a key that got through would be F1).
        uint16_t first = 0;
        bool got = false;
        for (int round = 0; !got && round < 100; ++round) {
            terminal.waitForInput(100);
            got = terminal.pollKey(first);
        }
        terminal.stop();
        return got && first == 0x1C0D ? 0 : 11;
    });
    ASSERT_TRUE(child.started());
    child.readUntil("READY");
    // F1, Enter, F1: the send keys of a screen that cannot be seen.
    ASSERT_TRUE(child.type("\033OP\r\033OP"));
    child.readUntilQuiet(300);
    ASSERT_TRUE(child.resize(80, 25));
    child.readUntilQuiet(300);
    ASSERT_TRUE(child.type("\r"));
    child.readUntilQuiet(3000);
    EXPECT_EQ(child.exitCode(), 0);
}

// The terminal closed under a program that ignores SIGHUP: no signal comes,
// and the program must still end the normal way instead of spinning.
TEST(NcursesTerminalTest, HungUpTerminalWithoutSighupEndsTheProgram) {
    PtyChild child(80, 25, "xterm-256color", [] {
        signal(SIGHUP, SIG_IGN);
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) return 10;
        setTerminal(&terminal);
        if (write(STDOUT_FILENO, "READY", 5) != 5) return 12;
        const uint16_t key = readScreenKey();
        // The link's waits only poll; they must see it as well.
        resetTermination();
        resetKeyboard();
        bool seenByPolling = false;
        for (int i = 0; i < 2000 && !seenByPolling; ++i) {
            pumpKeyboard();
            seenByPolling = terminationRequested();
            usleep(1000);
        }
        terminal.stop();
        setTerminal(nullptr);
        return key == keys::kTerminateKey && seenByPolling ? 0 : 11;
    });
    ASSERT_TRUE(child.started());
    child.readUntil("READY");
    child.hangUp();
    // The child is killed on the way out when it still runs.
    const std::optional<int> code = child.exitCodeWithin(10000);
    ASSERT_TRUE(code.has_value())
        << "the program ran on for ten seconds on a terminal that was gone";
    EXPECT_EQ(*code, 0);
}

TEST(NcursesTerminalTest, StartRefusesWhenStdioIsNotATerminal) {
    if (stdioAreTerminals()) GTEST_SKIP() << "the tests run on a terminal";
    NcursesTerminal terminal;
    std::string error;
    EXPECT_FALSE(terminal.start(error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(terminal.running());
}

}  // namespace
}  // namespace korvex::platform
