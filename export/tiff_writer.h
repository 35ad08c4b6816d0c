// The display picture as an uncompressed bilevel TIFF file of fixed size: a
// 144 x 72 image, little-endian, one directory and one strip, with the 128 x 64
// picture framed by a thin black line. In the file a 1 bit is white, so a dark
// pixel of the display is black.
//
// The 186 bytes before the strip are fixed: nothing in them depends on the
// picture or on the file name. The strip is 72 rows of 18 bytes:
//   rows  0-1   white
//   row   2     frame top, x 6 to x 136
//   row   3     frame sides at x 6 and x 136
//   rows  4-67  frame sides, the picture row (row - 4) inverted at x 8-135
//   row   68    frame bottom
//   rows 69-71  white
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/screen_image.h"

namespace korvex::display_export {

constexpr size_t kTiffHeaderSize = 186;
constexpr size_t kTiffRowBytes = 18;
constexpr size_t kTiffRows = 72;
constexpr size_t kTiffFileSize = kTiffHeaderSize + kTiffRows * kTiffRowBytes;  // 1482
constexpr int kTiffWidth = 144;
constexpr int kTiffHeight = 72;

using TiffFile = std::array<uint8_t, kTiffFileSize>;

// The whole file for a picture.
TiffFile buildTiff(const link::ScreenImage& picture);

}  // namespace korvex::display_export
