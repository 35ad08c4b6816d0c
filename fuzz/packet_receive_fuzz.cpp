// The packet operations' reception on arbitrary bytes from the calculator,
// through an in-memory channel. The first input byte sets the room the
// caller has for data (0-255, doubled); the rest is what arrives. Received
// data never reach past the room, a packet taken as sound carries its right
// checksum, and the only reply ever sent is the checksum-error packet after a
// damaged one.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/byte_channel.h"
#include "link/memory_channel.h"
#include "link/packets.h"
#include "types/link_status.h"
#include "varfile/checksum.h"

namespace {

using namespace korvex;
namespace status = link::status;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t room = static_cast<size_t>(data[0]) * 2;
    link::MemoryChannel channel;
    channel.give(data + 1, size - 1);

    // Packets one after the other, as a conversation takes them, until the
    // bytes run out or one is refused.
    for (;;) {
        link::PacketHeader header;
        link::LinkStatus result = receivePacketHeader(channel, header);
        if (result == status::kTimeout) break;
        if (result != status::kDone && result != status::kBadMachineId) std::abort();
        if (result != status::kDone) break;
        // Exactly the room, on the heap, so that a write past it is caught.
        std::vector<uint8_t> buffer(room);
        const size_t sentBefore = channel.sent().size();
        result = receivePacketData(channel, header, buffer.data(), room);
        if (result == status::kDone && header.length > 0) {
            if (header.length + 2u > room) std::abort();
            if (varfile::checkVarFileChecksum(buffer.data(), header.length) != 0) std::abort();
        }
        if (result == status::kPacketTooLong && header.length + 2u <= room) std::abort();
        if (result == status::kChecksumError) {
            const std::vector<uint8_t>& sent = channel.sent();
            if (sent.size() != sentBefore + 4 || sent[sentBefore] != link::machine::kProgram ||
                sent[sentBefore + 1] != link::command::kChecksumError) {
                std::abort();
            }
            break;
        }
        if (result != status::kDone) break;
        if (channel.sent().size() != sentBefore) std::abort();
    }
    return 0;
}
