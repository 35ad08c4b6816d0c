// What every link shares in a run: the short pauses, the clock taken up
// before the first transfer, the keyboard hook and the Esc abort, and
// Ctrl-C and Ctrl-Break made harmless. The port itself is a Line (line.h).
#pragma once

#include <signal.h>

#include <cstdint>

#include "platform/terminal/abort_watch.h"
#include "types/link_status.h"

namespace korvex::link {

// Waits at least n clocks of 1/1193182 s.
void shortDelay(uint32_t clocks);

// Takes up the clock before the first transfer, so that its first-use cost
// falls outside every pause. The tick counter is derived from the clock and
// runs without a handler.
void startLinkTimer();
inline void installKeyboardHook() {
    platform::installAbortWatch();
}
inline void removeKeyboardHook() {
    platform::removeAbortWatch();
}

// Ctrl-C and Ctrl-Break made harmless: while ignored, the terminal's
// interrupt and quit signals do nothing; restore (or the end of the object)
// puts back the dispositions found. The dispositions are the process's, so
// the run holds one such object; a second ignore records nothing anew.
class BreakSignals {
  public:
    BreakSignals() = default;
    ~BreakSignals() { restore(); }
    BreakSignals(const BreakSignals&) = delete;
    BreakSignals& operator=(const BreakSignals&) = delete;

    void ignore();
    void restore();

  private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousQuit_ {};
    bool ignoring_ = false;
};

// The Esc abort, which the link shares with the printer
// (platform/terminal/abort_watch.h).
using platform::abortRequested;
using platform::armAbort;
using platform::ArmedAbort;
using platform::disarmAbort;
using platform::requestAbort;
inline bool linkArmed() {
    return platform::abortArmed();
}

// Back to the state before start-up, for tests: the abort disarmed and
// cleared, the keyboard hook removed.
void resetLineDriver();

}  // namespace korvex::link
