/*
 * Enlarges a 1-bit bitmap by repeating pixels and passes it to the platform's PNG encoder. Both
 * entry points end in pngFromBitmap, which must check size and scale before scaledRows indexes the
 * image, as scaledRows checks nothing itself.
 */
#include "export/png_writer.h"

#include "platform/files/png_file.h"

namespace korvex::display_export {

namespace {

// The rows of the enlarged image, one bit per pixel, a set bit dark.
std::vector<uint8_t> scaledRows(std::span<const uint8_t> image, int scale, size_t rowBytes) {
    const size_t width = static_cast<size_t>(kDisplayWidth * scale);
    const size_t height = image.size() / (kDisplayWidth / 8) * static_cast<size_t>(scale);
    std::vector<uint8_t> rows(rowBytes * height, 0);
    const size_t k = static_cast<size_t>(scale);
    for (size_t y = 0; y < height; ++y) {
        // Integer division repeats each source row k times: at scale 3, y 0 to 2 read row 0 and y
        // 3 moves on to byte 16.
        const uint8_t* source = image.data() + (y / k) * (kDisplayWidth / 8);
        uint8_t* target = rows.data() + y * rowBytes;
        for (size_t x = 0; x < width; ++x) {
            const size_t sx = x / k;
            const bool dark = (source[sx / 8] & (0x80 >> (sx % 8))) != 0;
            // The buffer starts at zero, so light pixels need no write; the OR keeps neighbours
            // already set in this byte.
            if (dark) target[x / 8] = static_cast<uint8_t>(target[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return rows;
}

}  // namespace

std::vector<uint8_t> pngFromDisplayImage(std::span<const uint8_t> image, int scale) {
    if (image.size() != kDisplayImageBytes) return {};
    return pngFromBitmap(image, scale);
}

std::vector<uint8_t> pngFromBitmap(std::span<const uint8_t> image, int scale) {
    constexpr size_t kRowBytes = kDisplayWidth / 8;
    if (image.empty() || image.size() % kRowBytes != 0 || image.size() > kDisplayImageBytes ||
        scale < 1 || scale > kMaxPngScale)
        return {};
    platform::BilevelImage scaled;
    scaled.width = kDisplayWidth * scale;
    scaled.height = static_cast<int>(image.size() / kRowBytes) * scale;
    // The row length comes from the object the encoder receives, so packing follows its layout.
    const std::vector<uint8_t> rows = scaledRows(image, scale, scaled.rowBytes());
    scaled.rows = rows;
    return platform::encodeBilevelPng(scaled);
}

}  // namespace korvex::display_export
