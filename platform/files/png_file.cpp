#include "platform/files/png_file.h"

#include <png.h>

#include <csetjmp>

namespace korvex::platform {

namespace {

constexpr double kMetresPerInch = 0.0254;

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng would print its messages on the terminal the program draws on.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// libpng reports failures by a long jump back to its caller; everything with
// a destructor lives outside this function so that the jump skips none.
bool encode(png_structp png, png_infop info, const BilevelImage& image, std::vector<uint8_t>& out,
            png_bytep row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.dotsPerInch > 0) {
        const auto perMetre = static_cast<png_uint_32>(image.dotsPerInch / kMetresPerInch + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    const size_t rowBytes = image.rowBytes();
    for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
        const uint8_t* dots = image.rows.data() + y * rowBytes;
        // In a 1-bit greyscale PNG a 0 bit is black.
        for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<png_byte>(~dots[i]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> encodeBilevelPng(const BilevelImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rows.size() != image.rowBytes() * static_cast<size_t>(image.height))
        return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    std::vector<png_byte> row(image.rowBytes());
    const bool ok = info != nullptr && encode(png, info, image, out, row.data());
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!ok) return {};
    return out;
}

}  // namespace korvex::platform
