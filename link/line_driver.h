// What every link shares in a run: the short pauses, the clock taken up
// before the first transfer, the keyboard hook and the Esc abort, and
// Ctrl-C and Ctrl-Break made harmless. The port itself is a Line (line.h).
#pragma once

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
void ignoreBreak();
void restoreBreak();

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
// cleared, the keyboard hook removed, Ctrl-C and Ctrl-Break handling
// restored.
void resetLineDriver();

}  // namespace korvex::link
