// Printing a calculator display (128 by 64) or picture (128 by 63) as a
// framed bitmap, small or large, on an EPSON or LASERJET printer.
//
// The image is first composed with its frame into a FramedImage, 72 rows of 18
// bytes (144 dots a row), most significant bit leftmost, a 0 bit dark: a
// one-dot rectangle from (6, 2) to (136, 68) around the image at x = 8 to 135
// from y = 4. Each dot is then printed as a block of printer dots: small 2 by
// 2 (LASERJET) or 3 by 2 (EPSON), large 4 by 4 or 6 by 4.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "print/print_item.h"
#include "print/printer_driver.h"

namespace korvex::print {

constexpr int kFramedWidth = 144;
constexpr int kFramedHeight = 72;
constexpr int kFramedRowBytes = kFramedWidth / 8;
constexpr size_t kFramedImageSize = kFramedRowBytes * kFramedHeight;  // 1296

// Input images: rows of kImageRowBytes (print_item.h), most significant bit
// leftmost, 1 dark; kPictureRows (1008 bytes) for a picture variable.
constexpr size_t kScreenRows = 64;  // a display image, 1024 bytes

constexpr int16_t kSmallImage = 0;
constexpr int16_t kLargeImage = 1;  // any scale other than kSmallImage

// printFramedImage's answer when the user pressed Esc.
constexpr uint8_t kImageAborted = 0xFF;
// The status bits that stop an image: time-out, I/O error, out of paper.
constexpr uint8_t kImageFailureMask = 0x29;

// An image with its frame, as it prints.
struct FramedImage {
    std::array<uint8_t, kFramedImageSize> bytes{};

    // True when dot (x, y) is dark; dots outside the image are light.
    bool dotDark(int x, int y) const;
};

// Composes the framed image of an image of 64 rows (fullScreen) or 63 rows.
// Only the first available bytes of image are read; rows (and bytes) beyond
// them are light.
FramedImage frameImage(const uint8_t* image, size_t available, bool fullScreen);

// Prints a framed image on the job's printer. 0 when printed; the printer
// status of the byte that failed masked with kImageFailureMask (a byte is
// sent once, without waiting for a printer that does not take it);
// kImageAborted when the user pressed Esc. Nothing closes the image after a
// failure, so the caller sets the printer's resetPending.
uint8_t printFramedImage(const FramedImage& framed, int16_t scale, Printer& printer);

}  // namespace korvex::print
