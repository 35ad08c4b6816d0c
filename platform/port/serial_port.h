// The two-wire cable on a serial port's modem lines (a USB serial adapter or
// a built-in port, /dev/ttyUSB0, /dev/ttyS0):
//   DTR drives wire 0 and RTS wire 1: a control line set (asserted) releases
//   the wire, cleared pulls it low;
//   CTS reads wire 0 and DSR wire 1: a status line set means the wire is high.
// The port is opened without becoming the controlling terminal, taken
// exclusively (TIOCEXCL), its termios set raw with the carrier ignored and
// no hang-up on close (which would drop DTR and RTS and so pull both wires);
// opening and closing release both wires. The lines are driven with
// TIOCMBIS, TIOCMBIC and TIOCMSET and read with TIOCMGET: on a USB adapter
// each such call takes about a millisecond.
#pragma once

#include <memory>
#include <string>

#include "platform/port/port_backend.h"
#include "platform/port/port_failure.h"

namespace korvex::platform {

// Opens the serial port at devicePath. Null when it cannot be had (nothing
// there, not a serial port, not permitted, held by another program); no line
// is touched then, and *failure (when given) says why.
std::unique_ptr<PortBackend> openSerialPort(const std::string& devicePath,
                                            PortFailure* failure = nullptr);

}  // namespace korvex::platform
