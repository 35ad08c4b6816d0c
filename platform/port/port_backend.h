// One parallel port as the link driver sees it: the data register it writes
// and the status register it reads. Backends: a parport device (a real port)
// and a virtual cable file shared with another process or thread.
#pragma once

#include <cstdint>

namespace korvex::platform {

class PortBackend {
  public:
    virtual ~PortBackend() = default;

    // The data register as last written (or as found when the port was opened).
    virtual uint8_t readData() = 0;
    // Bit 0 drives wire 0 and bit 1 wire 1: a set bit releases the wire, a
    // clear bit pulls it low.
    virtual void writeData(uint8_t value) = 0;
    // The status register: bit 5 (0x20) is wire 0 and bit 4 (0x10) wire 1,
    // set while the wire is high.
    virtual uint8_t readStatus() = 0;
    // The data register to leave behind when the port is closed, given the
    // one found when it was opened; by default that one.
    virtual uint8_t dataAtClose(uint8_t found) { return found; }
    // True once the device was found gone during an access (a cable file cut
    // short under the program): every wait then fails. Cheap enough for the
    // waits to ask at every turn.
    virtual bool lost() { return false; }
    // True when the device is no longer the one the port's name leads to (a
    // cable file cut short, removed, or removed and made again). Asks the
    // system: for the start of a command, not for the waits.
    virtual bool replaced() { return false; }
    // Lets go of the device. The backend is unusable afterwards.
    virtual void close() = 0;
};

}  // namespace korvex::platform
