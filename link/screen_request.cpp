#include "link/screen_request.h"

#include <cstring>
#include <vector>

#include "link/packets.h"
#include "varfile/var_file.h"

namespace korvex::link {

static_assert(varfile::kFileBufferSize >= kScreenImageSize + 2,
              "the room for a data packet holds an image and its checksum");

LinkStatus requestScreenImage(ByteChannel& channel, ScreenImage& image) {
    LinkStatus result = sendScreenRequest(channel);
    if (result != status::kDone) return result;
    result = getAck(channel);
    if (result != status::kDone) return result;

    PacketHeader header;
    result = receivePacketHeader(channel, header);
    if (result != status::kDone) return result;
    if (header.command != command::kData) return status::kWrongCommand;

    // The data packet is taken whole, however long, as long as it fits the
    // room any packet of this program has.
    std::vector<uint8_t> buffer(varfile::kFileBufferSize);
    result = receivePacketData(channel, header, buffer.data(), buffer.size());
    if (result != status::kDone) return result;
    // A short image is completed with light pixels; this also clears the
    // checksum bytes that landed right behind its data.
    if (header.length < kScreenImageSize)
        std::memset(buffer.data() + header.length, 0, kScreenImageSize - header.length);
    result = sendAck(channel);
    if (result == status::kDone) std::memcpy(image.data(), buffer.data(), kScreenImageSize);
    return result;
}

}  // namespace korvex::link
