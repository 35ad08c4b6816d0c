// The narrow interface between the program and the user's terminal: it holds
// and shows the video memory model, rings the bell and delivers key words. One
// backend is chosen at start-up: the ncurses terminal for the real program,
// the headless one for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"

namespace korvex::platform {

class TerminalBackend {
  public:
    TerminalBackend() { resetVideoMemory(video_); }
    virtual ~TerminalBackend() = default;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // The screen model this terminal shows: what the program draws into.
    VideoMemory& video() { return video_; }
    const VideoMemory& video() const { return video_; }

    // The key buffer the keys of this terminal are queued in (keyboard.h).
    Keyboard& keyboard() { return keyboard_; }

    // Brings the screen up to date with the model (only what changed, where
    // the backend can tell).
    virtual void present(const VideoMemory& video) = 0;

    // The audible signal.
    virtual void bell() = 0;

    // True when the display has no colours and the program must use its
    // monochrome colour set.
    virtual bool monochrome() const = 0;

    // Takes one decoded key, without waiting: the BIOS key word
    // (scan code * 256 + character code). False when none is pending.
    virtual bool pollKey(uint16_t& keyWord) = 0;

    // After pollKey has delivered keys::kPastedText: the text of that paste
    // (see TerminalInput in key_decoder.h). Pastes are taken in the order
    // their marks were delivered.
    virtual std::string takePastedText() { return {}; }

    // Asks the terminal to mark pastes (bracketed paste) while on. The
    // full-screen program keeps it on from start-up to shut-down, so that a
    // paste never arrives as typed keys. A backend without a real terminal
    // only remembers it.
    virtual void setBracketedPaste(bool on) { (void)on; }

    // Waits until input may be pending or timeoutMs has passed (-1: no limit).
    // Must not spin.
    virtual void waitForInput(int timeoutMs) = 0;

    // Gives the terminal back exactly as it was found. Called once, on the way
    // out; a backend without a real terminal does nothing.
    virtual void restore() {}

    // Runs at every pump of the keyboard (pumpKeyboard), which the link's
    // waits make every half millisecond during a transfer: the place to draw
    // a progress figure. One at a time; nullptr removes it.
    void setPollObserver(std::function<void()> observer) { pollObserver_ = std::move(observer); }
    void notifyPoll() {
        if (pollObserver_) pollObserver_();
    }

  private:
    VideoMemory video_;
    std::function<void()> pollObserver_;
    Keyboard keyboard_{*this};
};

// The backend in use. Never null: until one is set a headless backend with no
// keys stands in. It is the process's, as the terminal it stands for is: one
// controlling terminal, whose keys, resizes and terminating signals arrive for
// the whole process.
TerminalBackend& terminal();
void setTerminal(TerminalBackend* backend);

// Shows the terminal's video memory model on it now.
void presentScreen();

}  // namespace korvex::platform
