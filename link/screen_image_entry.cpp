/*
 * Finds the data of a received entry by way of its two length words, low byte first, and copies
 * them into an image that starts out all zero.
 */
#include "link/screen_image_entry.h"

#include <algorithm>

namespace korvex::link {

namespace {

size_t readWord(const uint8_t* p) {
    return static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8;
}

}  // namespace

ScreenImage screenImageFromEntry(const uint8_t* entry, size_t size) {
    ScreenImage image{};
    if (entry == nullptr || size < 2) return image;
    const size_t headerLength = readWord(entry);
    // With H = 12 the data length is at 14 and the data at 16.
    const size_t dataLengthAt = 2 + headerLength;
    if (dataLengthAt + 2 > size) return image;
    const size_t dataAt = dataLengthAt + 2;
    const size_t n = std::min({readWord(entry + dataLengthAt), size - dataAt, image.size()});
    std::copy_n(entry + dataAt, n, image.begin());
    return image;
}

}  // namespace korvex::link
