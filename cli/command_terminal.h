// The terminal backend of the command words: there is no screen and no user
// at the keyboard. Windows are drawn into the video memory model and never
// shown; a box or dialog that waits for a key is answered with Esc, so
// whatever asked is cancelled instead of waiting for ever; and once the
// command has been interrupted (SIGINT, SIGTERM, SIGHUP) every poll of the
// keyboard during an armed transfer gives Esc, so the transfer stops the way
// the user's Esc stops it.
#pragma once

#include <signal.h>

#include <array>

#include "platform/terminal/terminal_backend.h"

namespace korvex::cli {

class CommandTerminal : public platform::TerminalBackend {
  public:
    void present(const platform::VideoMemory&) override {}
    void bell() override {}
    bool monochrome() const override { return true; }
    bool pollKey(uint16_t& keyWord) override;
    void waitForInput(int timeoutMs) override;

  private:
    bool answerPending_ = false;
    bool interruptEscGiven_ = false;
};

// The signals that interrupt a command (SIGINT, SIGTERM, SIGHUP), handled for
// as long as the object lives: each marks the command interrupted and asks an
// armed transfer to stop. It starts with no interruption remembered and puts
// the previous dispositions back at its end.
class InterruptHandlers {
  public:
    InterruptHandlers();
    ~InterruptHandlers();
    InterruptHandlers(const InterruptHandlers&) = delete;
    InterruptHandlers& operator=(const InterruptHandlers&) = delete;

  private:
    std::array<struct sigaction, 3> previous_{};
};

bool commandInterrupted();
// Forgets an interruption, for tests.
void resetCommandInterrupted();
// What the handler does; for tests that interrupt without a signal.
void interruptCommand();

}  // namespace korvex::cli
