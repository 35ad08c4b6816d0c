// What every link shares in a run: the short pauses, the clock taken up
// before the first transfer, the keyboard hook and the Esc abort, and
// Ctrl-C and Ctrl-Break made harmless. The port itself is a Line (line.h).
#pragma once

#include <cstdint>

#include "types/link_status.h"

namespace korvex::link {

// Waits at least n clocks of 1/1193182 s.
void shortDelay(uint32_t clocks);

// Takes up the clock before the first transfer, so that its first-use cost
// falls outside every pause. The tick counter is derived from the clock and
// runs without a handler.
void startLinkTimer();
void installKeyboardHook();
void removeKeyboardHook();
void ignoreBreak();
void restoreBreak();

void armAbort();
void disarmAbort();
bool abortRequested();

// The abort armed for as long as it lives: while it is, Esc and the
// terminating signals end a wait with -2 and every other key is thrown
// away. A transfer or print step holds one, so that no way out of it leaves
// the abort armed.
class ArmedAbort {
  public:
    ArmedAbort() { armAbort(); }
    ~ArmedAbort() { disarmAbort(); }
    ArmedAbort(const ArmedAbort&) = delete;
    ArmedAbort& operator=(const ArmedAbort&) = delete;
};
bool linkArmed();
// Asks an armed transfer to stop as Esc does; a single atomic store, so a
// signal handler may call it. Without a transfer armed it does nothing.
void requestAbort();

// Back to the state before start-up, for tests: the abort disarmed and
// cleared, the keyboard hook removed, Ctrl-C and Ctrl-Break handling
// restored.
void resetLineDriver();

}  // namespace korvex::link
