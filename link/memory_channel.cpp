/*
 * Sending appends to sent_ and never times out; receiving moves next_ along incoming_ without
 * erasing anything.
 */
#include "link/memory_channel.h"

namespace korvex::link {

LinkStatus MemoryChannel::sendBytes(const uint8_t* buffer, uint16_t n) {
    sent_.insert(sent_.end(), buffer, buffer + n);
    return status::kDone;
}

LinkStatus MemoryChannel::receiveBytes(uint8_t* buffer, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        // Asking for 4 bytes with 3 queued consumes the 3, then times out.
        if (next_ >= incoming_.size()) return status::kTimeout;
        buffer[i] = incoming_[next_++];
    }
    return status::kDone;
}

}  // namespace korvex::link
