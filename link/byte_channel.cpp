/*
 * Wraps the line driver's free functions as a ByteChannel and holds the one pointer that selects
 * the channel for packets.
 */
#include "link/byte_channel.h"

#include "link/line_driver.h"

namespace korvex::link {

namespace {

class LineChannel final : public ByteChannel {
  public:
    LinkStatus sendBytes(const uint8_t* buffer, uint16_t n) override {
        // The qualifier picks the free function; without it the method would call itself.
        return link::sendBytes(buffer, n);
    }
    LinkStatus receiveBytes(uint8_t* buffer, uint16_t n) override {
        return link::receiveBytes(buffer, n);
    }
};

LineChannel g_line;
ByteChannel* g_packetChannel = &g_line;

}  // namespace

ByteChannel& lineChannel() {
    return g_line;
}

void setPacketChannel(ByteChannel* channel) {
    g_packetChannel = channel != nullptr ? channel : &g_line;
}

ByteChannel& packetChannel() {
    return *g_packetChannel;
}

}  // namespace korvex::link
