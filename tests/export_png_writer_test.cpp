// PNG files of the display, read back with libpng's own reader.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "export/png_writer.h"

namespace korvex {
namespace {

using Bytes = std::vector<uint8_t>;

// Check ok first: a failed finishing read leaves grey sized but width and height at 0.
struct Decoded {
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    Bytes grey;  // one byte per pixel, 0 black, 255 white
};

Decoded decode(const Bytes& file) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng's simplified reader wants a zeroed structure with its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return d;
    // The format must be set between the two calls: the first fills in the size from the file, and
    // PNG_IMAGE_SIZE and the finishing read both go by the format. Row stride 0 packs the rows, so
    // pixel x, y is at y * width + x.
    image.format = PNG_FORMAT_GRAY;
    d.grey.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.grey.data(), 0, nullptr)) return d;
    d.width = image.width;
    d.height = image.height;
    d.ok = true;
    return d;
}

Bytes displayWithDarkPixels(std::initializer_list<std::pair<int, int>> pixels) {
    Bytes image(display_export::kDisplayImageBytes, 0);
    for (auto [x, y] : pixels) {
        // Rows are 16 bytes with the leftmost pixel in the top bit: x 5, y 33 gives byte 528 and
        // mask 0x04. x must stay within 0-127 and y within 0-63.
        uint8_t& byte = image[static_cast<size_t>(y * 16 + x / 8)];
        byte = static_cast<uint8_t>(byte | (0x80 >> (x % 8)));
    }
    return image;
}

TEST(PngWriter, DarkOnLightPixelForPixel) {
    const Bytes display = displayWithDarkPixels({{0, 0}, {127, 0}, {5, 33}, {127, 63}});
    const Decoded d = decode(display_export::pngFromDisplayImage(display, 1));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 128u);
    ASSERT_EQ(d.height, 64u);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool dark =
                (display[static_cast<size_t>(y * 16 + x / 8)] & (0x80 >> (x % 8))) != 0;
            ASSERT_EQ(d.grey[static_cast<size_t>(y * 128 + x)], dark ? 0 : 255) << x << "," << y;
        }
    }
}

TEST(PngWriter, ScaledPixelsAreSquares) {
    const Bytes display = displayWithDarkPixels({{1, 2}});
    const Decoded d = decode(display_export::pngFromDisplayImage(display, 3));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 384u);
    ASSERT_EQ(d.height, 192u);
    size_t darkCount = 0;
    for (png_uint_32 y = 0; y < d.height; ++y) {
        for (png_uint_32 x = 0; x < d.width; ++x) {
            const bool dark = d.grey[y * d.width + x] == 0;
            if (dark) ++darkCount;
            // Pixel 1, 2 at scale 3 must cover x 3-5 and y 6-8, nine pixels in all.
            EXPECT_EQ(dark, x / 3 == 1 && y / 3 == 2) << x << "," << y;
        }
    }
    EXPECT_EQ(darkCount, 9u);
}

// A refused picture size or scale comes back as an empty vector, while the largest scale itself
// still gives a file.
TEST(PngWriter, RefusesWrongSizesAndScales) {
    EXPECT_TRUE(display_export::pngFromDisplayImage(Bytes(1023, 0), 1).empty());
    EXPECT_TRUE(display_export::pngFromDisplayImage(Bytes(1024, 0), 0).empty());
    EXPECT_TRUE(
        display_export::pngFromDisplayImage(Bytes(1024, 0), display_export::kMaxPngScale + 1)
            .empty());
    EXPECT_FALSE(
        display_export::pngFromDisplayImage(Bytes(1024, 0xFF), display_export::kMaxPngScale)
            .empty());
}

}  // namespace
}  // namespace korvex
