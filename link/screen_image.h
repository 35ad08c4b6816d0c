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

// Pixel (x, y), x from 0 at the left, y from 0 at the top: bit 7 - x mod 8 of
// byte 16 y + x / 8. True when dark.
inline bool screenPixel(const ScreenImage& image, int x, int y) {
    const size_t byte = static_cast<size_t>(y) * kScreenRowBytes + static_cast<size_t>(x) / 8;
    return (image[byte] >> (7 - x % 8)) & 1;
}

}  // namespace korvex::link
