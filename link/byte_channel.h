// The bytes under the packets: a narrow interface that the packet operations
// (packets.h) send and receive through, so that packets and whole
// conversations can be tested and fuzzed without the wire's timing.
//
// A Line (line.h) is the channel of a port; an in-memory pipe
// (memory_channel.h) is the other. Both keep the line's contract: all n
// bytes or the first failure (kTimeout, kUserAbort for Esc).
#pragma once

#include <cstdint>

#include "types/link_status.h"

namespace korvex::link {

class ByteChannel {
  public:
    virtual ~ByteChannel() = default;
    // kDone when all n bytes went out, else the first failure.
    virtual LinkStatus sendBytes(const uint8_t* buffer, uint16_t n) = 0;
    // kDone when n bytes arrived in buffer, else the first failure; the bytes
    // before it are in buffer.
    virtual LinkStatus receiveBytes(uint8_t* buffer, uint16_t n) = 0;
    // Waits with no time limit until the other end starts to send (its user
    // decides): kDone, or the failure that ended the wait. A channel whose bytes
    // are all there already has nothing to wait for.
    virtual LinkStatus waitForPeer() { return status::kDone; }
    // Leaves the wires idle after a step of a conversation, whatever its
    // result. A channel without wires has nothing to release.
    virtual void releaseLines() {}
};

}  // namespace korvex::link
