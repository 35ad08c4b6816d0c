// The display image of a received print-screen entry: taken from the entry's
// data wherever its header ends, never from beyond the entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/screen_image.h"
#include "link/screen_image_entry.h"

namespace korvex::link {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes entry(const Bytes& header, const Bytes& data, size_t dataLength) {
    Bytes e = {static_cast<uint8_t>(header.size()), static_cast<uint8_t>(header.size() >> 8)};
    e.insert(e.end(), header.begin(), header.end());
    e.push_back(static_cast<uint8_t>(dataLength));
    e.push_back(static_cast<uint8_t>(dataLength >> 8));
    e.insert(e.end(), data.begin(), data.end());
    return e;
}

Bytes pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

TEST(ScreenImageEntry, TheImageIsTheEntrysDataPaddedWithLightPixels) {
    const Bytes display = pattern(1024);
    struct Case {
        const char* what;
        Bytes entry;
        size_t imageBytes;  // bytes of display expected, the rest 0
    };
    const Case cases[] = {
        {"three-byte header", entry({0, 4, 0x14}, display, 1024), 1024},
        {"longer header with a name",
         entry({7, 0x14, 'P', 'R', 'T', 'S', 'C', 'R', 'N'}, display, 1024), 1024},
        {"short data", entry({0, 4, 0x14}, Bytes(display.begin(), display.begin() + 10), 10), 10},
        {"data length past the entry's end",
         entry({0, 4, 0x14}, Bytes(display.begin(), display.begin() + 300), 1024), 300},
        {"more data than a display", entry({0, 4, 0x14}, pattern(1100), 1100), 1024},
        {"no data", entry({0, 4, 0x14}, {}, 0), 0},
        {"header length past the entry's end", Bytes{200, 0, 1, 2, 3, 4}, 0},
        {"too short for a header length", Bytes{3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bytes that follow in the buffer (the checksum, the next entry) are
        // never part of the image.
        Bytes buffer = c.entry;
        buffer.insert(buffer.end(), 64, 0xEE);
        const ScreenImage image = screenImageFromEntry(buffer.data(), c.entry.size());
        for (size_t i = 0; i < image.size(); ++i) {
            const uint8_t expected = i < c.imageBytes ? display[i] : 0;
            if (image[i] != expected) {
                ADD_FAILURE() << "byte " << i;
                break;
            }
        }
    }
}

}  // namespace
}  // namespace korvex::link
