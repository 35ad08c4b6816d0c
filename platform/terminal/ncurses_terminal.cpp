#include "platform/terminal/ncurses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

// Functions, not macros: the stdscr shorthands (clear, move, timeout...)
// would collide with ordinary member names.
#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/terminal/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_capabilities.h"

namespace korvex::platform {

namespace {

// Esc alone must answer at once; escape sequences of function keys arrive
// well within this.
constexpr int kEscDelayMs = 25;

chtype altCharacter(AltGlyph glyph) {
    switch (glyph) {
        case AltGlyph::UpperLeft:
            return ACS_ULCORNER;
        case AltGlyph::UpperRight:
            return ACS_URCORNER;
        case AltGlyph::LowerLeft:
            return ACS_LLCORNER;
        case AltGlyph::LowerRight:
            return ACS_LRCORNER;
        case AltGlyph::Horizontal:
            return ACS_HLINE;
        case AltGlyph::Vertical:
            return ACS_VLINE;
        case AltGlyph::TeeRight:
            return ACS_LTEE;
        case AltGlyph::TeeLeft:
            return ACS_RTEE;
        case AltGlyph::TeeDown:
            return ACS_TTEE;
        case AltGlyph::TeeUp:
            return ACS_BTEE;
        case AltGlyph::Cross:
            return ACS_PLUS;
        case AltGlyph::Shade:
            return ACS_CKBOARD;
        case AltGlyph::Block:
            return ACS_BLOCK;
        case AltGlyph::Diamond:
            return ACS_DIAMOND;
        case AltGlyph::Degree:
            return ACS_DEGREE;
        case AltGlyph::PlusMinus:
            return ACS_PLMINUS;
        case AltGlyph::LessEqual:
            return ACS_LEQUAL;
        case AltGlyph::GreaterEqual:
            return ACS_GEQUAL;
        case AltGlyph::Pi:
            return ACS_PI;
        case AltGlyph::Sterling:
            return ACS_STERLING;
        case AltGlyph::Bullet:
            return ACS_BULLET;
        case AltGlyph::ArrowUp:
            return ACS_UARROW;
        case AltGlyph::ArrowDown:
            return ACS_DARROW;
        case AltGlyph::ArrowLeft:
            return ACS_LARROW;
        case AltGlyph::ArrowRight:
            return ACS_RARROW;
        case AltGlyph::None:
            break;
    }
    return ' ';
}

}  // namespace

bool stdioAreTerminals() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

std::string terminalTooSmallMessage(int columns, int rows) {
    return "KORVEX needs a terminal of at least 80x25; this one is " + std::to_string(columns) +
           "x" + std::to_string(rows) +
           ". Make it larger to go on, or press q, Esc, F10 or Ctrl-C to end the program.";
}

NcursesTerminal::~NcursesTerminal() {
    stop();
}

bool NcursesTerminal::start(std::string& error) {
    if (screen_) return true;
    if (!stdioAreTerminals()) {
        error = "standard input and output must be a terminal";
        return false;
    }
    error = terminalShortcoming();
    if (!error.empty()) return false;
    // Only the character type: number formatting stays in the C locale.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    unicode_ = codeset && std::strcmp(codeset, "UTF-8") == 0;

    rememberTerminalModes();
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        forgetTerminalModes();
        const char* term = std::getenv("TERM");
        error = std::string("cannot use this terminal (TERM=") + (term ? term : "") + ")";
        return false;
    }
    set_term(screen);
    screen_ = screen;

    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    set_escdelay(kEscDelayMs);

    // Under NO_COLOR colours are never started: the terminal's own colours
    // stay, and the cells are drawn as on a monochrome display.
    depth_ = ColourDepth::Monochrome;
    if (!noColourRequested(std::getenv("NO_COLOR")) && has_colors() && start_color() == OK) {
        depth_ = colourDepthFor(COLORS, COLOR_PAIRS);
    }
    std::memset(pairs_, 0, sizeof pairs_);
    nextPair_ = 1;

    for (int b = 0; b < 256; ++b) {
        glyphFits_[b] =
            unicode_ && wcwidth(static_cast<wchar_t>(cp437ToUnicode(static_cast<uint8_t>(b)))) == 1;
    }

    curs_set(0);
    cursorVisible_ = 0;
    shadowValid_ = false;
    tooSmall_ = false;
    pending_.clear();
    pastes_.clear();
    decoder_.reset();
    bracketedPaste_ = false;
    return true;
}

void NcursesTerminal::stop() {
    if (!screen_) return;
    set_term(screen_);
    // Marked pastes off whatever the program left them at: the shell after
    // the program does not expect them.
    writeControl("\033[?2004l");
    bracketedPaste_ = false;
    curs_set(1);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    forgetTerminalModes();
}

// Pairs are made as the screen first uses each combination of colours: a
// terminal of 8 colours has one pair too few for all 64. Should the pairs run
// out, the rest shows in the terminal's default colours.
short NcursesTerminal::pairFor(const CellLook& look) {
    if (depth_ == ColourDepth::Monochrome) return 0;
    short& pair = pairs_[look.fg & 15][look.bg & 7];
    if (pair == 0 && nextPair_ < COLOR_PAIRS &&
        init_pair(static_cast<short>(nextPair_), static_cast<short>(look.fg),
                  static_cast<short>(look.bg)) == OK) {
        pair = static_cast<short>(nextPair_++);
    }
    return pair;
}

void NcursesTerminal::drawCell(int col, int row, uint8_t byte, uint8_t attribute) {
    const CellLook look = cellLook(attribute, depth_);
    if (look.blank) byte = ' ';
    attr_t attrs = A_NORMAL;
    if (look.bold) attrs |= A_BOLD;
    if (look.reverse) attrs |= A_REVERSE;
    const short pair = pairFor(look);

    if (glyphFits_[byte]) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(byte)), L'\0'};
        cchar_t cell;
        setcchar(&cell, text, attrs, pair, nullptr);
        // Fails on the bottom-right cell after drawing it (no room to move
        // the cursor on); nothing to do about that.
        mvwadd_wch(stdscr, row, col, &cell);
        return;
    }
    const AltGlyph alt = cp437AltGlyph(byte);
    const chtype ch =
        alt != AltGlyph::None
            ? altCharacter(alt)
            : static_cast<chtype>(static_cast<unsigned char>(cp437AsciiFallback(byte)));
    mvwaddch(stdscr, row, col, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
}

void NcursesTerminal::showTooSmall(int columns, int rows) {
    if (tooSmall_ && tooSmallCols_ == columns && tooSmallRows_ == rows) return;
    tooSmall_ = true;
    tooSmallCols_ = columns;
    tooSmallRows_ = rows;
    shadowValid_ = false;
    werase(stdscr);
    // Broken between words so that it reads well on any width.
    const std::string message = terminalTooSmallMessage(columns, rows);
    int row = 0;
    std::string line;
    size_t at = 0;
    while (at < message.size() && row < rows) {
        size_t end = message.find(' ', at);
        if (end == std::string::npos) end = message.size();
        const std::string word = message.substr(at, end - at);
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
            mvwaddnstr(stdscr, row++, 0, line.c_str(), columns);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    if (!line.empty() && row < rows) mvwaddnstr(stdscr, row, 0, line.c_str(), columns);
    curs_set(0);
    cursorVisible_ = 0;
    wrefresh(stdscr);
}

void NcursesTerminal::present(const VideoMemory& video) {
    if (!screen_) return;
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    if (columns < kScreenCols || rows < kScreenRows) {
        showTooSmall(columns, rows);
        return;
    }
    if (tooSmall_) {
        tooSmall_ = false;
        werase(stdscr);
        shadowValid_ = false;
    }
    for (int row = 0; row < kScreenRows; ++row) {
        for (int col = 0; col < kScreenCols; ++col) {
            const int at = (row * kScreenCols + col) * 2;
            if (shadowValid_ && shadow_[at] == video.bytes[at] &&
                shadow_[at + 1] == video.bytes[at + 1]) {
                continue;
            }
            drawCell(col, row, video.bytes[at], video.bytes[at + 1]);
        }
    }
    std::memcpy(shadow_, video.bytes, sizeof shadow_);
    shadowValid_ = true;

    const bool visible = (video.cursorStart & 0x20) == 0 && video.cursorCol >= 0 &&
                         video.cursorCol < kScreenCols && video.cursorRow >= 0 &&
                         video.cursorRow < kScreenRows;
    if (visible) wmove(stdscr, video.cursorRow, video.cursorCol);
    if (static_cast<int>(visible) != cursorVisible_) {
        curs_set(visible ? 1 : 0);
        cursorVisible_ = visible ? 1 : 0;
    }
    wrefresh(stdscr);
}

void NcursesTerminal::bell() {
    if (screen_) beep();
}

bool NcursesTerminal::takeDecoded(uint16_t& keyWord) {
    TerminalInput input;
    if (!decoder_.next(input)) return false;
    if (input.isPaste) {
        pastes_.push_back(std::move(input.text));
        keyWord = keys::kPastedText;
    } else {
        keyWord = input.key;
    }
    return true;
}

bool endsProgramWhileTooSmall(uint16_t keyWord) {
    const uint8_t ch = static_cast<uint8_t>(keyWord & 0xFF);
    return keyWord == keys::kF10 || ch == 'q' || ch == 'Q' || ch == 0x1B || ch == 0x03;
}

// While the message that the terminal is too small shows, the screens behind
// it cannot be seen: keys typed then must not act on them, and pastes are
// dropped too. The keys the message names end the program the way SIGTERM
// does.
bool NcursesTerminal::takeShownKey(uint16_t& keyWord) {
    while (takeDecoded(keyWord)) {
        if (!tooSmall_) return true;
        if (keyWord == keys::kPastedText) {
            pastes_.pop_back();
        } else if (endsProgramWhileTooSmall(keyWord)) {
            requestTermination();
        }
    }
    return false;
}

bool NcursesTerminal::takeKey(uint16_t& keyWord) {
    for (;;) {
        if (takeShownKey(keyWord)) return true;
        wint_t value = 0;
        const int rc = wget_wch(stdscr, &value);
        const auto now = std::chrono::steady_clock::now();
        if (rc == ERR) {
            decoder_.pause();
            if (decoder_.inPaste() &&
                now - lastInput_ >= std::chrono::milliseconds(KeyDecoder::kPasteSilenceMs)) {
                decoder_.silence();
            }
            return takeShownKey(keyWord);
        }
        lastInput_ = now;
        if (rc == KEY_CODE_YES && value == KEY_RESIZE) {
            // Draw everything again at the new size (or show the message).
            wclear(stdscr);
            shadowValid_ = false;
            present(video());
            continue;
        }
        decoder_.feed(rc == KEY_CODE_YES, static_cast<uint32_t>(value));
    }
}

std::string NcursesTerminal::takePastedText() {
    if (pastes_.empty()) return {};
    std::string text = std::move(pastes_.front());
    pastes_.pop_front();
    return text;
}

void NcursesTerminal::writeControl(const char* sequence) {
    // Straight to the terminal: ncurses has flushed its own output at the
    // end of the last refresh.
    std::fflush(stdout);
    const size_t length = std::strlen(sequence);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(STDOUT_FILENO, sequence + done, length - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void NcursesTerminal::setBracketedPaste(bool on) {
    if (!screen_ || on == bracketedPaste_) return;
    bracketedPaste_ = on;
    writeControl(on ? "\033[?2004h" : "\033[?2004l");
}

// A terminal that went away without a SIGHUP reaching the program (its
// parent ignored it) reports a hang-up or an error on poll, or input that is
// readable with nothing in it (the end of input, or reads failing with EIO).
// Either way no key will ever come: the program is asked to end the same way
// SIGHUP asks it.
void NcursesTerminal::endIfHungUp(const pollfd& input) {
    bool gone = (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (!gone && (input.revents & POLLIN) != 0) {
        int waiting = 0;
        gone = ioctl(input.fd, FIONREAD, &waiting) != 0 || waiting == 0;
    }
    if (gone) requestTermination();
}

// For the link's waits, which poll for keys without ever waiting for input:
// a look at the terminal every quarter of a second.
void NcursesTerminal::checkHangUp() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastHangUpCheck_ < std::chrono::milliseconds(250)) return;
    lastHangUpCheck_ = now;
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) > 0) endIfHungUp(input);
}

bool NcursesTerminal::pollKey(uint16_t& keyWord) {
    if (!screen_) return false;
    if (!pending_.empty()) {
        keyWord = pending_.front();
        pending_.pop_front();
        return true;
    }
    // The link's busy waits poll the keyboard all the time; asking the
    // terminal once a millisecond is plenty for keys and spares a system
    // call on every poll.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCheck_ < std::chrono::milliseconds(1)) return false;
    lastCheck_ = now;
    if (takeKey(keyWord)) return true;
    checkHangUp();
    return false;
}

void NcursesTerminal::waitForInput(int timeoutMs) {
    if (!screen_) return;
    // ncurses may hold bytes it has already read from the terminal (a pasted
    // burst, the rest of an escape sequence); poll() would not see those.
    uint16_t key = 0;
    while (takeKey(key)) pending_.push_back(key);
    if (!pending_.empty()) return;

    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminationWakeFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    // An open paste ends after a silence: wake up to end it.
    if (decoder_.inPaste() && (timeoutMs < 0 || timeoutMs > KeyDecoder::kPasteSilenceMs)) {
        timeoutMs = KeyDecoder::kPasteSilenceMs;
    }
    // EINTR (SIGWINCH, SIGTERM) simply ends the wait; the caller looks again.
    if (poll(fds, count, timeoutMs) > 0) endIfHungUp(fds[0]);
    if (count == 2 && (fds[1].revents & POLLIN)) {
        char buffer[64];
        while (read(fds[1].fd, buffer, sizeof buffer) > 0) {
        }
    }
}

}  // namespace korvex::platform
