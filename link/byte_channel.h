// The bytes under the packets: a narrow interface that the packet operations
// (packets.h) send and receive through, so that packets and whole
// conversations can be tested and fuzzed without the wire's timing.
//
// The line driver is the channel of the running program (lineChannel); an
// in-memory pipe (memory_channel.h) is the other. Both keep the line
// driver's contract: all n bytes or the first failure (-1 time-out, -2 Esc).
#pragma once

#include <cstdint>

#include "types/link_status.h"

namespace korvex::link {

class ByteChannel {
  public:
    virtual ~ByteChannel() = default;
    // 0 when all n bytes went out, else the first failure.
    virtual LinkStatus sendBytes(const uint8_t* buffer, uint16_t n) = 0;
    // 0 when n bytes arrived in buffer, else the first failure; the bytes
    // before it are in buffer.
    virtual LinkStatus receiveBytes(uint8_t* buffer, uint16_t n) = 0;
};

// The line driver's sendBytes and receiveBytes as a channel.
ByteChannel& lineChannel();

// The channel the packet operations use: the line driver unless another was
// set. nullptr puts the line driver back.
void setPacketChannel(ByteChannel* channel);
ByteChannel& packetChannel();

}  // namespace korvex::link
