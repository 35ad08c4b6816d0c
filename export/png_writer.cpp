#include "export/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace korvex::display_export {

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// The rows of the enlarged image, one bit per pixel, a set bit light (PNG's
// greyscale 1 is white, the display's 1 is dark).
std::vector<uint8_t> scaledRows(std::span<const uint8_t> image, int scale, size_t rowBytes) {
    const size_t width = static_cast<size_t>(kDisplayWidth * scale);
    const size_t height = image.size() / (kDisplayWidth / 8) * static_cast<size_t>(scale);
    std::vector<uint8_t> rows(rowBytes * height, 0);
    const size_t k = static_cast<size_t>(scale);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* source = image.data() + (y / k) * (kDisplayWidth / 8);
        uint8_t* target = rows.data() + y * rowBytes;
        for (size_t x = 0; x < width; ++x) {
            const size_t sx = x / k;
            const bool dark = (source[sx / 8] & (0x80 >> (sx % 8))) != 0;
            if (!dark) target[x / 8] = static_cast<uint8_t>(target[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return rows;
}

// libpng reports failures by a long jump back to its caller; everything with
// a destructor lives outside this function so that the jump skips none.
bool writePng(std::vector<uint8_t>& out, std::vector<png_bytep>& rowPointers, png_uint_32 width,
              png_uint_32 height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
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
    const png_uint_32 width = static_cast<png_uint_32>(kDisplayWidth * scale);
    const png_uint_32 height =
        static_cast<png_uint_32>(image.size() / kRowBytes) * static_cast<png_uint_32>(scale);
    const size_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> rows = scaledRows(image, scale, rowBytes);
    std::vector<png_bytep> rowPointers(height);
    for (size_t y = 0; y < height; ++y) rowPointers[y] = rows.data() + y * rowBytes;
    std::vector<uint8_t> out;
    if (!writePng(out, rowPointers, width, height)) return {};
    return out;
}

}  // namespace korvex::display_export
