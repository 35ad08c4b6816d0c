// The receive engine on arbitrary bytes from the calculator, through an
// in-memory channel, deciding as the Receive screen does in the " to Grouped
// File " mode: a variable that pendingStorable() allows is taken, anything
// else (and any backup) is refused and ends the transfer. The first input
// byte sets the room of the buffer ((byte + 1) x 64); the rest is what
// arrives. Nothing but the last packet's checksum is ever stored past the
// room, and a transfer that ends without a failure leaves entries that the
// file readers accept.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/byte_channel.h"
#include "link/memory_channel.h"
#include "link/packets.h"
#include "link/receive_engine.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
namespace status = link::status;

constexpr uint8_t kCanary = 0xA5;
constexpr size_t kCanaryBytes = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t room = (static_cast<size_t>(data[0]) + 1) * 64;
    link::MemoryChannel channel;
    channel.give(data + 1, size - 1);

    std::vector<uint8_t> buffer(room + kCanaryBytes, kCanary);
    link::ReceiveEngine engine(channel, buffer.data(), room);
    bool refused = false;
    link::LinkStatus result = status::kDone;
    for (;;) {
        result = engine.receiveStep();
        if (result != status::kDone || !engine.pending()) break;
        if (engine.pendingType() == varfile::vartype::kBackup || !engine.pendingStorable()) {
            refuseVariable(channel);
            refused = true;
            break;
        }
    }
    if (engine.writePos() > room) std::abort();
    // Only the checksum of the packet that filled the room lands behind it.
    for (size_t i = room + link::kChecksumBytes; i < buffer.size(); ++i) {
        if (buffer[i] != kCanary) std::abort();
    }
    // What a transfer that ended well leaves is a chain of whole entries.
    const bool kept = result == status::kDone && !refused;
    if (kept && engine.writePos() > 0 &&
        !varfile::checkEntryChain(buffer.data(), engine.writePos())) {
        std::abort();
    }
    return 0;
}
