#include "cli/command_terminal.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>

#include "link/line_driver.h"
#include "platform/terminal/keyboard.h"

namespace korvex::cli {

namespace {

// Written by the signal handler, so a flag of the process that only a
// signal-safe store may set.
volatile sig_atomic_t g_interrupted = 0;

constexpr std::array<int, 3> kInterruptSignals = {SIGINT, SIGTERM, SIGHUP};

void onInterrupt(int) {
    interruptCommand();
}

}  // namespace

void interruptCommand() {
    g_interrupted = 1;
    link::requestAbort();
}

bool commandInterrupted() {
    return g_interrupted != 0;
}

void resetCommandInterrupted() {
    g_interrupted = 0;
}

InterruptHandlers::InterruptHandlers() {
    resetCommandInterrupted();
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in poll() or a sleep must end when the user
    // interrupts.
    action.sa_flags = 0;
    for (size_t i = 0; i < kInterruptSignals.size(); ++i)
        sigaction(kInterruptSignals[i], &action, &previous_[i]);
}

InterruptHandlers::~InterruptHandlers() {
    for (size_t i = kInterruptSignals.size(); i-- > 0;)
        sigaction(kInterruptSignals[i], &previous_[i], nullptr);
}

bool CommandTerminal::pollKey(uint16_t& keyWord) {
    // An interrupted transfer is told Esc at every poll: arming the abort
    // again (each file of a send arms it) must not forget the interruption.
    // One Esc per pump of the key buffer, which polls until nothing is left.
    if (commandInterrupted() && link::linkArmed()) {
        interruptEscGiven_ = !interruptEscGiven_;
        if (interruptEscGiven_) {
            keyWord = platform::keys::kEsc;
            return true;
        }
        return false;
    }
    if (answerPending_) {
        answerPending_ = false;
        keyWord = platform::keys::kEsc;
        return true;
    }
    return false;
}

void CommandTerminal::waitForInput(int timeoutMs) {
    if (timeoutMs < 0) {
        // Only a box or dialog waits without a limit: nobody will answer it.
        answerPending_ = true;
        return;
    }
    // poll() without descriptors is a sleep that a signal ends early.
    ::poll(nullptr, 0, timeoutMs);
}

}  // namespace korvex::cli
