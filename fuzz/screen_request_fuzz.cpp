// The screen request on arbitrary bytes from the calculator, through an
// in-memory channel. Whatever arrives, the result is one the Copy Display
// screen knows, nothing is stored past the room of a packet, the program's packets
// are its request, acknowledgements and checksum errors only, and an image
// that arrived whole is exactly the data of the calculator's packet (padded
// with light pixels when short).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/byte_channel.h"
#include "link/memory_channel.h"
#include "link/packets.h"
#include "link/screen_image.h"
#include "link/screen_request.h"
#include "types/link_status.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
namespace status = link::status;

bool knownResult(link::LinkStatus s) {
    switch (s) {
        case status::kDone:
        case status::kTimeout:
        case status::kWrongCommand:
        case status::kPacketTooLong:
        case status::kBadMachineId:
        case status::kChecksumError:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    link::MemoryChannel channel;
    channel.give(data, size);
    link::ScreenImage image{};
    const link::LinkStatus result = requestScreenImage(channel, image);

    if (!knownResult(result)) std::abort();
    const std::vector<uint8_t>& sent = channel.sent();
    if (sent.size() < 4 || sent.size() % 4 != 0) std::abort();
    if (std::memcmp(sent.data(), link::kScreenRequest.data(), 4) != 0) std::abort();
    for (size_t i = 4; i < sent.size(); i += 4) {
        const uint8_t command = sent[i + 1];
        if (sent[i] != link::machine::kProgram || sent[i + 2] != 0 || sent[i + 3] != 0 ||
            (command != link::command::kAck && command != link::command::kChecksumError)) {
            std::abort();
        }
    }
    if (result == status::kDone) {
        // The calculator's acknowledgement (4 bytes), then its data packet
        // (its checksum only behind data).
        if (size < 8) std::abort();
        const size_t length = varfile::readWord(data + 6);
        if (size < 8 + length + (length > 0 ? 2 : 0)) std::abort();
        for (size_t i = 0; i < link::kScreenImageSize; ++i) {
            const uint8_t expected = i < length ? data[8 + i] : 0;
            if (image[i] != expected) std::abort();
        }
    }
    return 0;
}
