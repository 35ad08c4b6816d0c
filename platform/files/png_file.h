// The one PNG encoder of the program: bilevel images (display captures,
// picture exports, printer preview pages) as 1-bit greyscale PNG bytes.
// Image in, bytes out; nothing here touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvex::platform {

// A bilevel image as the program holds one: height rows of (width + 7) / 8
// bytes, top row first, the most significant bit leftmost, a set bit dark.
struct BilevelImage {
    int width = 0;
    int height = 0;
    std::span<const uint8_t> rows;
    int dotsPerInch = 0;  // recorded in the file when above 0 (square pixels)

    size_t rowBytes() const { return (static_cast<size_t>(width) + 7) / 8; }
};

// The PNG bytes of the image, dark on light. Empty when the size is not
// positive or the rows are not height rows of rowBytes() bytes. Padding bits
// at the end of a row are ignored.
std::vector<uint8_t> encodeBilevelPng(const BilevelImage& image);

}  // namespace korvex::platform
