// Bounded reading of one variable's data for the print layouts: every count
// and size is taken against the data length, and a read past it fails, so a
// layout never looks outside the variable it prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace korvex::print {

class LayoutReader {
  public:
    explicit LayoutReader(std::span<const uint8_t> data) : data_(data) {}

    std::optional<uint8_t> byte() {
        if (pos_ >= data_.size()) return std::nullopt;
        return data_[pos_++];
    }
    std::optional<size_t> word() {
        if (data_.size() - pos_ < 2) return std::nullopt;
        const size_t value = static_cast<size_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return value;
    }
    std::optional<std::span<const uint8_t>> take(size_t count) {
        if (data_.size() - pos_ < count) return std::nullopt;
        const auto part = data_.subspan(pos_, count);
        pos_ += count;
        return part;
    }
    bool skip(size_t count) { return take(count).has_value(); }
    // Bytes from `offset` on, when the data hold `count` of them there.
    std::optional<std::span<const uint8_t>> at(size_t offset, size_t count) const {
        if (offset > data_.size() || data_.size() - offset < count) return std::nullopt;
        return data_.subspan(offset, count);
    }
    void seek(size_t offset) { pos_ = offset < data_.size() ? offset : data_.size(); }

  private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

}  // namespace korvex::print
