// The packet operations over an in-memory channel: no wire, no timing.
#include <gtest/gtest.h>

#include <vector>

#include "link/byte_channel.h"
#include "link/memory_channel.h"
#include "link/packets.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace korvex::link {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs the packet functions against a MemoryChannel, which records outgoing bytes in sent() and
// serves incoming ones queued with give(). Nothing runs alongside the call, so a reply has to be
// queued before the function that reads it.
class ByteChannelTest : public ::testing::Test {
  protected:
    MemoryChannel channel_;
};

TEST_F(ByteChannelTest, PacketsGoOutThroughTheChannel) {
    const uint8_t data[] = {1, 2, 3};
    ASSERT_EQ(sendDataPacket(channel_, data, 3), status::kDone);
    ASSERT_EQ(sendAck(channel_), status::kDone);
    // The data packet carries its length and its checksum low byte first: 3, 0 and 1 + 2 + 3 = 6,
    // 0. The acknowledgement has length 0 and no checksum.
    EXPECT_EQ(channel_.sent(), (Bytes{5, 21, 3, 0, 1, 2, 3, 6, 0, 5, 86, 0, 0}));
}

TEST_F(ByteChannelTest, RepliesComeInThroughTheChannel) {
    struct Case {
        const char* what;
        Bytes reply;
        LinkStatus result;
    };
    const Case cases[] = {
        {"acknowledged", {133, 86, 0, 0}, status::kDone},
        {"checksum error", {133, 90, 0, 0}, status::kChecksumError},
        {"another command", {133, 9, 0, 0}, status::kWrongCommand},
        {"foreign machine", {7, 86, 0, 0}, status::kBadMachineId},
        {"silent peer", {133, 86}, status::kTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryChannel channel;
        channel.give(c.reply);
        EXPECT_EQ(getAck(channel), c.result);
        // Even a refused machine id or command has its four header bytes read, so none are left to
        // be mistaken for the next packet.
        EXPECT_EQ(channel.unread(), 0u);
    }
}

TEST_F(ByteChannelTest, DamagedDataAreAnsweredWithAChecksumError) {
    // The data sum to 7 + 8 = 15, so an intact packet would end in 15, 0 instead of 0, 0.
    channel_.give(Bytes{133, 21, 2, 0, 7, 8, 0, 0});
    PacketHeader header;
    ASSERT_EQ(receivePacketHeader(channel_, header), status::kDone);
    uint8_t buffer[8];
    EXPECT_EQ(receivePacketData(channel_, header, buffer, sizeof buffer), status::kChecksumError);
    EXPECT_EQ(channel_.sent(), (Bytes{5, 90, 0, 0}));
}

}  // namespace
}  // namespace korvex::link
