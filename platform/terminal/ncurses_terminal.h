// The real terminal: an ncurses screen that shows the 80x25 video memory
// model and turns the user's keys into BIOS key words.
//
// The terminal runs raw: Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z arrive as keys
// (which the program ignores) rather than as signals or flow control. Every
// cell byte is shown through the code page 437 table, so nothing from a name,
// a file or the calculator is written to the terminal as it is. Only cells
// that changed since the last present() are drawn. A terminal smaller than
// 80x25 shows a short message instead of a cut-off screen, which names the
// keys that end the program from there; when it grows again the whole model
// is drawn anew.
//
// Colours: 16 or more as the attribute bytes say; 8 (xterm, screen, the
// Linux console) with the bright foregrounds as their base colour in bold;
// none, or NO_COLOR set and not empty, the monochrome display's renditions
// in the terminal's own colours. A terminal without cursor addressing is
// refused before it is touched.
//
// Input goes through the KeyDecoder (key_decoder.h). While a text field is
// edited the terminal is asked for bracketed paste, so that a pasted text
// arrives marked and reaches the field as text; it is switched off again
// after the field and always when the terminal is given back.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/terminal/cell_look.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"

// ncurses' SCREEN, named here so that its header, whose macros clash with
// ordinary names, stays in the .cpp.
struct screen;

namespace korvex::platform {

// True when both standard input and standard output are terminals.
bool stdioAreTerminals();

// The text shown on a terminal too small for the screen.
std::string terminalTooSmallMessage(int columns, int rows);

// The keys that end the program while that text shows (q, Esc, F10, Ctrl-C),
// as BIOS key words.
bool endsProgramWhileTooSmall(uint16_t keyWord);

class NcursesTerminal : public TerminalBackend {
  public:
    NcursesTerminal() = default;
    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    // Takes the terminal on standard input and output. On failure returns
    // false with a one-line reason and leaves the terminal untouched.
    bool start(std::string& error);
    // Gives the terminal back exactly as start() found it. Safe to call twice.
    void stop();
    bool running() const { return screen_ != nullptr; }

    void present(const VideoMemory& video) override;
    void bell() override;
    bool monochrome() const override { return depth_ == ColourDepth::Monochrome; }
    bool pollKey(uint16_t& keyWord) override;
    // poll() on standard input and the termination wake pipe.
    void waitForInput(int timeoutMs) override;
    // The same as stop().
    void restore() override { stop(); }
    std::string takePastedText() override;
    // Writes ESC [ ? 2004 h or l; stop() always switches marked pastes off.
    void setBracketedPaste(bool on) override;

  private:
    bool takeKey(uint16_t& keyWord);
    bool takeDecoded(uint16_t& keyWord);
    bool takeShownKey(uint16_t& keyWord);
    void writeControl(const char* sequence);
    void drawCell(int col, int row, uint8_t byte, uint8_t attribute);
    void showTooSmall(int columns, int rows);
    void endIfHungUp(const pollfd& input);
    void checkHangUp();
    short pairFor(const CellLook& look);

    // Made by start() (newterm), given back by stop() (endwin, delscreen).
    ::screen* screen_ = nullptr;
    ColourDepth depth_ = ColourDepth::Monochrome;
    // The colour pair of each foreground (0-15) on each background (0-7),
    // made when first drawn; 0 for none yet.
    short pairs_[16][8] = {};
    int nextPair_ = 1;
    bool unicode_ = false;
    // Whether the locale shows the byte's Unicode glyph one cell wide.
    bool glyphFits_[256] = {};
    // What the terminal shows now, to draw only what changed.
    uint8_t shadow_[kScreenCols * kScreenRows * 2] = {};
    bool shadowValid_ = false;
    bool tooSmall_ = false;
    int tooSmallCols_ = 0;
    int tooSmallRows_ = 0;
    int cursorVisible_ = -1;
    // Keys taken from ncurses while checking for input before a wait.
    std::deque<uint16_t> pending_;
    std::chrono::steady_clock::time_point lastCheck_{};
    std::chrono::steady_clock::time_point lastHangUpCheck_{};
    std::chrono::steady_clock::time_point lastInput_{};
    KeyDecoder decoder_;
    // Texts of the kPastedText marks delivered or waiting in pending_.
    std::deque<std::string> pastes_;
    bool bracketedPaste_ = false;
};

}  // namespace korvex::platform
