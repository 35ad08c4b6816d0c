// The Esc abort of a transfer or a print job: armAbort/disarmAbort, the
// keyboard hook that swallows keys while a job is armed, and the pumping of
// the key buffer from inside the waits of the link and of the printer.
//
// All terminal input is read on the thread that runs the job, which is the
// program's main thread: the terminal library is not thread-safe, so instead
// of a reader thread decoding keys behind its back, the waits poll the
// terminal themselves every half millisecond, checked on the clock. The hook
// then runs on that same thread.
#pragma once

#include <cstdint>

namespace korvex::platform {

void armAbort();
void disarmAbort();
bool abortRequested();
// True while a job is armed.
bool abortArmed();
// Asks an armed job to stop as Esc does; a single atomic store, so a signal
// handler may call it. Without a job armed it does nothing.
void requestAbort();

// The abort armed for as long as it lives: while it is, Esc and the
// terminating signals end a wait as a user abort (LinkStatus::kUserAbort)
// and every other key is thrown away. A transfer or print step holds one, so
// that no way out of it leaves the abort armed.
class ArmedAbort {
  public:
    ArmedAbort() { armAbort(); }
    ~ArmedAbort() { disarmAbort(); }
    ArmedAbort(const ArmedAbort&) = delete;
    ArmedAbort& operator=(const ArmedAbort&) = delete;
};

// The keyboard hook that watches for Esc while a job is armed.
void installAbortWatch();
void removeAbortWatch();

// Pumps the key buffer (which runs the keyboard hook) when half a
// millisecond has passed since the last pump. nowClocks is clockNow().
void watchKeyboard(uint64_t nowClocks);
// Pumps the key buffer now.
void pumpKeyboardNow(uint64_t nowClocks);
// Pumps the key buffer now and answers whether the user asked to abort: for
// a wait that may be given up.
bool abortAsked();

// Back to the state before start-up, for tests: disarmed, nothing asked, the
// next watch pumping at once.
void resetAbortState();

}  // namespace korvex::platform
