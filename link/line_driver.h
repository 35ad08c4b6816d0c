// The two-wire line driver: single bits and bytes over the link with a full
// handshake per bit, time-outs on the tick counter, and Esc abort.
#pragma once

#include <cstdint>

#include "types/link_status.h"

namespace korvex::link {

// Ports 1-4 (LPT1-LPT4). Closes the port in use first. 0, or -1 when the
// port does not exist or cannot be had (no port is open then); that port is
// not touched.
LinkStatus openPort(int16_t n);
// Writes back the data register found at open (a virtual cable is left with
// both wires released), lets go of the device.
void closePort();
void releaseLines();  // data register 3: both wires released
// For the start of every command that uses the port: 0 when the open port is
// usable, after opening it again when it was lost since (a cable file cut
// short, or removed and made again by the other end); -1 when it cannot be
// had again (no port is open then, and the next command tries again).
LinkStatus reopenLostPort();

LinkStatus sendByte(uint8_t b);
// The byte (0-255), or -1 / -2.
int16_t receiveByte();
LinkStatus sendBytes(const uint8_t* buffer, uint16_t n);
LinkStatus receiveBytes(uint8_t* buffer, uint16_t n);
// Bytes sent or received so far in this run (wrapping); a progress figure
// is the difference between two readings.
uint32_t bytesMoved();
// Waits with no time limit until a wire goes low: 0, or -2 on Esc.
LinkStatus waitForPeer();
// 0 when a transfer may start.
LinkStatus checkCable();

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

// Back to the state before start-up, for tests: the port closed, the abort
// disarmed and cleared, the keyboard hook removed, Ctrl-C and Ctrl-Break
// handling restored.
void resetLineDriver();

}  // namespace korvex::link
