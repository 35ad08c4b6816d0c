// One link port: the two wires of the cable, driven bit by bit, each bit one
// full handshake, every wait timed against the tick counter and ended by the
// Esc abort. A Line owns its port backend, the data register found when it
// was opened (put back when it closes) and the count of bytes it moved; it
// is the channel the packet operations of a conversation go through.
//
// Opening opens the port; the destructor releases both wires and closes it.
// A Line that is not open fails every transfer at once with kTimeout: there
// is no peer that could answer. Two Lines on two ports are two independent links.
#pragma once

#include <cstdint>
#include <memory>

#include "link/byte_channel.h"
#include "platform/port/port_backend.h"
#include "platform/port/port_failure.h"
#include "types/link_status.h"

namespace korvex::link {

class Line final : public ByteChannel {
  public:
    Line() = default;
    ~Line() override;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Ports 1-4 (LPT1-LPT4). Closes the port in use first. kDone, or kTimeout
    // when the port does not exist or cannot be had (no port is open then);
    // that port is not touched.
    LinkStatus open(int16_t n);
    // Why the last open failed (the path and the reason); no fault after one
    // that succeeded, before any, or for a port number that is not 1-4.
    const platform::PortFailure& openFailure() const { return openFailure_; }
    // Writes back the data register found at open (a virtual cable is left
    // with both wires released), lets go of the device. The port number is
    // kept for reopenIfLost.
    void close();
    bool isOpen() const { return port_ != nullptr; }
    // The LPT number last opened (0 before any).
    int16_t portNumber() const { return portNumber_; }
    // For the start of every command that uses the port: kDone when the open
    // port is usable, after opening it again when it was lost since (a cable
    // file cut short, or removed and made again by the other end); kTimeout
    // when it cannot be had again (no port is open then, and the next command tries
    // again).
    LinkStatus reopenIfLost();

    // Data register 3: both wires released.
    void releaseLines() override;

    LinkStatus sendByte(uint8_t b);
    // The byte (0-255), or the number of the failure (statusValue of
    // kTimeout or kUserAbort).
    int16_t receiveByte();
    LinkStatus sendBytes(const uint8_t* buffer, uint16_t n) override;
    LinkStatus receiveBytes(uint8_t* buffer, uint16_t n) override;
    // Bytes sent or received through this line so far (wrapping); a progress
    // figure is the difference between two readings.
    uint32_t bytesMoved() const { return bytesMoved_; }
    // Waits with no time limit until a wire goes low: kDone, or kUserAbort on
    // Esc.
    LinkStatus waitForPeer() override;
    // kDone when a transfer may start.
    LinkStatus checkCable();

  private:
    std::unique_ptr<platform::PortBackend> port_;
    platform::PortFailure openFailure_;
    int16_t portNumber_ = 0;
    // The data register found at open, written back at close.
    uint8_t savedData_ = 3;
    uint32_t bytesMoved_ = 0;
};

}  // namespace korvex::link
