// The calculator display as it travels on the link: 128 x 64 pixels, one bit
// each, 1024 bytes. 64 rows of 16 bytes, the top row first; within a row the
// leftmost 8 pixels are in the first byte, and within a byte the most
// significant bit is the leftmost pixel. A set bit is a dark pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvex::link {

constexpr int kScreenWidth = 128;
constexpr int kScreenHeight = 64;
constexpr size_t kScreenRowBytes = 16;
constexpr size_t kScreenImageSize = 1024;

using ScreenImage = std::array<uint8_t, kScreenImageSize>;

}  // namespace korvex::link
