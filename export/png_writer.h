// PNG files of the calculator display: the 128x64 pixels, dark on light, one
// image pixel per display pixel, or each enlarged to a square of scale x
// scale. Image in, bytes out; nothing here touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvex::display_export {

constexpr int kDisplayWidth = 128;
constexpr int kDisplayHeight = 64;
constexpr size_t kDisplayImageBytes = 1024;  // 64 rows of 16 bytes, 1 = dark
constexpr int kMaxPngScale = 16;

// The PNG bytes of a display image of exactly 1024 bytes (top row first,
// most significant bit leftmost, a set bit dark), written as a 1-bit
// greyscale image. Empty when the image is not 1024 bytes or the scale is
// outside 1 to kMaxPngScale.
std::vector<uint8_t> pngFromDisplayImage(std::span<const uint8_t> image, int scale);

// The PNG bytes of a bitmap 128 pixels wide of any height from 1 to 64 rows
// (16 bytes a row, laid out as a display image): a picture's 63 rows, or a
// display image's 64. Empty when the bytes are not whole rows, or too many,
// or the scale is outside 1 to kMaxPngScale.
std::vector<uint8_t> pngFromBitmap(std::span<const uint8_t> rows, int scale);

}  // namespace korvex::display_export
