#include "link/screen_request.h"

#include <cstring>

#include "link/packets.h"
#include "varfile/var_file.h"

namespace korvex::link {

static_assert(varfile::kFileBufferSize >= kScreenImageSize + 2,
              "the file buffer holds an image and its checksum");

LinkStatus requestScreenImage(ByteChannel& channel) {
    LinkStatus result = sendScreenRequest(channel);
    if (result != status::kDone) return result;
    result = getAck(channel);
    if (result != status::kDone) return result;

    PacketHeader header;
    result = receivePacketHeader(channel, header);
    if (result != status::kDone) return result;
    if (header.command != command::kData) return status::kWrongCommand;

    uint8_t* buffer = varfile::fileBuffer();
    result = receivePacketData(channel, header, buffer, varfile::kFileBufferSize);
    if (result != status::kDone) return result;
    // A short image is completed with light pixels; this also clears the
    // checksum bytes that landed right behind its data.
    if (header.length < kScreenImageSize)
        std::memset(buffer + header.length, 0, kScreenImageSize - header.length);
    return sendAck(channel);
}

ScreenImage screenImageFromFileBuffer() {
    ScreenImage image;
    std::memcpy(image.data(), varfile::fileBuffer(), kScreenImageSize);
    return image;
}

}  // namespace korvex::link
