// Runs the real backend on a pseudo-terminal in a child process and looks at
// what reaches the terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"

namespace korvex::platform {
namespace {

struct PtyRun {
    int exitCode = -1;
    std::string output;
};

// Appends what the child wrote to the master side within timeoutMs; false
// when nothing came (the time ran out, or the child closed its side: EIO).
bool readFromPty(int master, std::string& output, int timeoutMs) {
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, static_cast<size_t>(n));
    return true;
}

// Child exit codes: 0 fine, 10 start failed, 11 a check in the child failed.
PtyRun runOnPty(int columns, int rows, const char* term, const std::function<int()>& body) {
    winsize size = {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", term, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        _exit(body());
    }
    PtyRun run;
    if (pid < 0) return run;
    // The time limit is a safety net only.
    while (readFromPty(master, run.output, 10000)) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(master);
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
        int master = -1;
        winsize size = {};
        size.ws_col = 60;
        size.ws_row = 20;
        const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            NcursesTerminal terminal;
            std::string error;
            if (!terminal.start(error)) _exit(10);
            resetTermination();
            resetVideoMemory();
            terminal.present(videoMemory());
            if (write(STDOUT_FILENO, "READY", 5) != 5) _exit(12);
            uint16_t key = 0;
            bool keyArrived = false;
            for (int round = 0; !terminationRequested() && round < 100; ++round) {
                terminal.waitForInput(100);
                keyArrived = terminal.pollKey(key) || keyArrived;
            }
            terminal.stop();
            _exit(terminationRequested() && !keyArrived ? 0 : 11);
        }
        ASSERT_GT(pid, 0);
        std::string output;
        while (output.find("READY") == std::string::npos && readFromPty(master, output, 10000)) {
        }
        EXPECT_NE(output.find("Ctrl-C"), std::string::npos) << "the message names no way out";
        ASSERT_EQ(write(master, c.typed, std::strlen(c.typed)), ssize_t(std::strlen(c.typed)));
        while (readFromPty(master, output, 3000)) {
        }
        int status = 0;
        waitpid(pid, &status, 0);
        close(master);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(NcursesTerminalTest, KeysArriveAsBiosKeyWords) {
    // The child reads what this side types on the master end of its terminal.
    int master = -1;
    winsize size = {};
    size.ws_col = 80;
    size.ws_row = 25;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) _exit(10);
        // The terminal is raw now: tell the other side to type.
        if (write(STDOUT_FILENO, "READY", 5) != 5) _exit(12);
        uint16_t got[4] = {};
        int n = 0;
        for (int round = 0; n < 4 && round < 100; ++round) {
            terminal.waitForInput(100);
            uint16_t key = 0;
            while (n < 4 && terminal.pollKey(key)) got[n++] = key;
        }
        terminal.stop();
        _exit(got[0] == 0x3B00 && got[1] == 0x1C0D && got[2] == 0x2E03 && got[3] == 0x011B ? 0
                                                                                           : 11);
    }
    ASSERT_GT(pid, 0);
    std::string output;
    // The time limit is a safety net only.
    auto readSome = [&] { return readFromPty(master, output, 10000); };
    while (output.find("READY") == std::string::npos && readSome()) {
    }
    // F1 (xterm's SS3 P), Enter, Ctrl-C (raw mode delivers it as a key) and
    // an Esc on its own.
    const char typed[] = "\033OP\r\003\033";
    ASSERT_EQ(write(master, typed, sizeof typed - 1), ssize_t(sizeof typed - 1));
    while (readSome()) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A sequence the terminal description does not know (Home as another
// terminal sends it) is dropped whole instead of arriving as Esc and the rest;
// an Esc on its own, or just before another key, is still Esc.
TEST(NcursesTerminalTest, UnknownEscapeSequencesAreDroppedWhole) {
    int master = -1;
    winsize size = {};
    size.ws_col = 80;
    size.ws_row = 25;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) _exit(10);
        if (write(STDOUT_FILENO, "READY", 5) != 5) _exit(12);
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
        _exit(n == kExpected && std::equal(got, got + n, expected) ? 0 : 11);
    }
    ASSERT_GT(pid, 0);
    std::string output;
    auto readSome = [&](int timeoutMs) { return readFromPty(master, output, timeoutMs); };
    while (output.find("READY") == std::string::npos && readSome(10000)) {
    }
    // Home as "ESC [ 1 ~", a parameterised sequence, "ESC O" with a final
    // xterm has no key for, then Enter, then a lone Esc.
    const char typed[] = "\033[1~\033[38;5u\033Oz\r";
    ASSERT_EQ(write(master, typed, sizeof typed - 1), ssize_t(sizeof typed - 1));
    while (readSome(300)) {
    }
    // A lone Esc; then Esc typed just before F10, and two Escs at once: keys
    // all of them.
    ASSERT_EQ(write(master, "\033", 1), 1);
    while (readSome(300)) {
    }
    const char quick[] = "\033\033[21~\033\033";
    ASSERT_EQ(write(master, quick, sizeof quick - 1), ssize_t(sizeof quick - 1));
    while (readSome(3000)) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Asked for marked pastes, the terminal delivers a marked paste as one paste
// mark with its text: Enter in it is text, an escape sequence in it is
// dropped whole, a character beyond ASCII is its code page 437 byte; and the
// terminal is given back with marked pastes off.
TEST(NcursesTerminalTest, MarkedPastesArriveAsTextAndAreSwitchedOffOnTheWayOut) {
    int master = -1;
    winsize size = {};
    size.ws_col = 80;
    size.ws_row = 25;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) _exit(10);
        terminal.setBracketedPaste(true);
        if (write(STDOUT_FILENO, "READY", 5) != 5) _exit(12);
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
        _exit(ok && text.rfind(expected, 0) == 0 ? 0 : 11);
    }
    ASSERT_GT(pid, 0);
    std::string output;
    auto readSome = [&](int timeoutMs) { return readFromPty(master, output, timeoutMs); };
    while (output.find("READY") == std::string::npos && readSome(10000)) {
    }
    const size_t ready = output.find("READY");
    ASSERT_NE(ready, std::string::npos);
    EXPECT_NE(output.rfind("\033[?2004h", ready), std::string::npos);
    const char typed[] = "a\033[200~b\rc\033[31m\xc3\xa9\033[0md\033[201~\r";
    ASSERT_EQ(write(master, typed, sizeof typed - 1), ssize_t(sizeof typed - 1));
    while (readSome(3000)) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(output.find("\033[?2004l", ready), std::string::npos)
        << "marked pastes left on for the shell";
}

// Keys typed while the terminal is too small act on screens nobody can see:
// they are dropped. Once the terminal is large enough keys arrive again.
TEST(NcursesTerminalTest, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
    int master = -1;
    winsize size = {};
    size.ws_col = 40;
    size.ws_row = 10;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) _exit(10);
        resetVideoMemory();
        terminal.present(videoMemory());
        if (write(STDOUT_FILENO, "READY", 5) != 5) _exit(12);
        // The first key that arrives must be the Enter typed after the
        // resize (a key that got through would be F1).
        uint16_t first = 0;
        bool got = false;
        for (int round = 0; !got && round < 100; ++round) {
            terminal.waitForInput(100);
            got = terminal.pollKey(first);
        }
        terminal.stop();
        _exit(got && first == 0x1C0D ? 0 : 11);
    }
    ASSERT_GT(pid, 0);
    std::string output;
    auto readSome = [&](int timeoutMs) { return readFromPty(master, output, timeoutMs); };
    while (output.find("READY") == std::string::npos && readSome(10000)) {
    }
    // F1, Enter, F1: the send keys of a screen that cannot be seen.
    const char unseen[] = "\033OP\r\033OP";
    ASSERT_EQ(write(master, unseen, sizeof unseen - 1), ssize_t(sizeof unseen - 1));
    while (readSome(300)) {
    }
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    while (readSome(300)) {
    }
    ASSERT_EQ(write(master, "\r", 1), 1);
    while (readSome(3000)) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The terminal closed under a program that ignores SIGHUP: no signal comes,
// and the program must still end the normal way instead of spinning.
TEST(NcursesTerminalTest, HungUpTerminalWithoutSighupEndsTheProgram) {
    int master = -1;
    winsize size = {};
    size.ws_col = 80;
    size.ws_row = 25;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        signal(SIGHUP, SIG_IGN);
        setenv("TERM", "xterm-256color", 1);
        NcursesTerminal terminal;
        std::string error;
        if (!terminal.start(error)) _exit(10);
        setTerminal(&terminal);
        if (write(STDOUT_FILENO, "READY", 5) != 5) _exit(12);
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
        _exit(key == keys::kTerminateKey && seenByPolling ? 0 : 11);
    }
    ASSERT_GT(pid, 0);
    std::string output;
    while (output.find("READY") == std::string::npos && readFromPty(master, output, 10000)) {
    }
    close(master);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 1000 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) usleep(10000);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program ran on for ten seconds on a terminal that was gone";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
