// An in-memory byte channel: what the far end sends is queued in advance
// with give(), what this end sends is collected in sent(). Reading past the
// queued bytes is a time-out (kTimeout), as a silent peer on the wire would
// be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/byte_channel.h"

namespace korvex::link {

class MemoryChannel final : public ByteChannel {
  public:
    // Queues bytes for this end to receive.
    void give(const uint8_t* data, size_t n) { incoming_.insert(incoming_.end(), data, data + n); }
    void give(const std::vector<uint8_t>& data) { give(data.data(), data.size()); }

    // Everything this end sent, in order.
    const std::vector<uint8_t>& sent() const { return sent_; }
    // Bytes queued and not yet received.
    size_t unread() const { return incoming_.size() - next_; }

    LinkStatus sendBytes(const uint8_t* buffer, uint16_t n) override;
    LinkStatus receiveBytes(uint8_t* buffer, uint16_t n) override;

  private:
    std::vector<uint8_t> incoming_;
    size_t next_ = 0;
    std::vector<uint8_t> sent_;
};

}  // namespace korvex::link
