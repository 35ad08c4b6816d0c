// Framing a display or picture and printing it small and large on both
// printer kinds: the frame's rows, the EPSON bands, the image read back dot
// for dot from the printed page, and the way an image stops on a printer
// failure or on Esc.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/line_driver.h"
#include "platform/printer/printer_stream.h"
#include "print/image_print.h"
#include "print/printer_driver.h"
#include "tests/support/printer_rig.h"
#include "tests/support/status_printing.h"

namespace korvex::print {
namespace {

using Bytes = std::vector<uint8_t>;

// Frames images and sends them to a recording printer, then compares the framed bytes, the bytes
// sent and the page read back from them. In the framed bitmap a clear bit is a dark dot, the
// reverse of the image itself. The bitmap is 72 rows of 18 bytes: the image's 16 bytes lie between
// a first and a last byte that hold the sides of the frame. Printing returns 0 when done and
// otherwise the reason it stopped. The recorded bytes add up, so tests with several cases clear
// them before each one.
Bytes framedRow(const FramedImage& framed, int y) {
    const auto& f = framed.bytes;
    return Bytes(f.begin() + y * kFramedRowBytes, f.begin() + (y + 1) * kFramedRowBytes);
}

Bytes row(uint8_t first, uint8_t inside, uint8_t last) {
    Bytes r(kFramedRowBytes, inside);
    r.front() = first;
    r.back() = last;
    return r;
}

// A picture with something different in every byte.
Bytes noise(size_t size) {
    Bytes b(size);
    // The start value is fixed, so each run compares the same picture, and the unsigned arithmetic
    // wraps by definition.
    uint32_t state = 12345;
    for (uint8_t& v : b) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so the byte is taken from
        // bits 16 to 23.
        v = static_cast<uint8_t>(state >> 16);
    }
    return b;
}

size_t find(const Bytes& haystack, const Bytes& needle, size_t from = 0) {
    // The sum is compared, not a difference of sizes, so a needle longer than the haystack ends
    // the loop at once instead of wrapping. The haystack's size is returned when nothing matches.
    for (size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        if (Bytes(haystack.begin() + static_cast<std::ptrdiff_t>(i),
                  haystack.begin() + static_cast<std::ptrdiff_t>(i + needle.size())) == needle) {
            return i;
        }
    }
    return haystack.size();
}

TEST(FrameImageTest, TheFrameSurroundsTheImageWithAGap) {
    struct Case {
        const char* what;
        bool fullScreen;
        size_t rows;
    };
    // The frame has the same height for both. A picture is one row shorter, so row 67 is image for
    // a display and gap for a picture.
    for (const Case& c : {Case{"display", true, 64}, Case{"picture", false, 63}}) {
        SCOPED_TRACE(c.what);
        const Bytes image = noise(c.rows * kImageRowBytes);
        const FramedImage framed = frameImage(image.data(), image.size(), c.fullScreen);
        for (int y = 0; y < kFramedHeight; ++y) {
            SCOPED_TRACE(y);
            Bytes expected;
            // Two light rows lie above the frame and three below it.
            if (y < 2 || y > 68) {
                expected = row(0xFF, 0xFF, 0xFF);
            } else if (y == 2 || y == 68) {
                // The line runs from x = 6, the last two bits of 0xFC, to x = 136, the top bit of
                // the last byte.
                expected = row(0xFC, 0x00, 0x7F);
            } else if (y == 3 || y >= 4 + static_cast<int>(c.rows)) {
                // Between the lines only x = 6 and x = 136 are dark. The set bit at x = 7 is the
                // gap before the image, which starts at x = 8.
                expected = row(0xFD, 0xFF, 0x7F);
            } else {
                expected = row(0xFD, 0, 0x7F);
                for (size_t i = 0; i < kImageRowBytes; ++i) {
                    // The complement turns the image's dark ones into the bitmap's dark zeros. It
                    // is worked out as an int, so it is cut back to a byte.
                    expected[1 + i] = static_cast<uint8_t>(
                        ~image[static_cast<size_t>(y - 4) * kImageRowBytes + i]);
                }
            }
            EXPECT_EQ(framedRow(framed, y), expected);
        }
    }
}

TEST(FrameImageTest, BytesBeyondWhatIsAvailableAreLight) {
    // Exactly as many bytes as said, so that reading past them is caught.
    const Bytes image(100, 0xFF);
    // 100 bytes are six whole rows of 16 and four bytes of the seventh, so image row 5 is dark,
    // row 6 is dark for four bytes and row 7 is light.
    FramedImage framed = frameImage(image.data(), image.size(), true);
    EXPECT_EQ(framedRow(framed, 4 + 5), row(0xFD, 0x00, 0x7F));
    Bytes partial = row(0xFD, 0xFF, 0x7F);
    for (int i = 1; i <= 4; ++i) partial[static_cast<size_t>(i)] = 0x00;
    EXPECT_EQ(framedRow(framed, 4 + 6), partial);
    EXPECT_EQ(framedRow(framed, 4 + 7), row(0xFD, 0xFF, 0x7F));
    // With no bytes at all the frame is still drawn, round a light inside.
    framed = frameImage(nullptr, 0, false);
    EXPECT_EQ(framedRow(framed, 30), row(0xFD, 0xFF, 0x7F));
}

class ImagePrintTest : public korvex::testing::PrinterRig {};

TEST_F(ImagePrintTest, AnAllLightDisplayStillPrintsTheFrameInEverySmallEpsonBand) {
    const Bytes image(1024, 0x00);
    const FramedImage framed = frameImage(image.data(), image.size(), true);
    ASSERT_EQ(printFramedImage(framed, kSmallImage, printerOf(kEpson)), 0);
    const Bytes& out = printer_->bytes;
    // ESC A 8 sets the line spacing to the height of the eight pins, eight spaces make the margin,
    // and ESC L starts graphics with its count low byte first: 0x9B + 256 = 411. That is three
    // columns for each of the 137 dots from x = 0 to 136.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 15),
              (Bytes{0x1B, 0x41, 0x08, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x1B, 0x4C,
                     0x9B, 0x01}))
        << "411 columns: up to x = 136";
    // The last band's line end, ESC 2 for the normal line spacing, then the blank line.
    EXPECT_EQ(Bytes(out.end() - 6, out.end()), (Bytes{0x0D, 0x0A, 0x1B, 0x32, 0x0D, 0x0A}));
    const platform::PrintedStream printed = this->printed();
    // Each dot is two pins high, so a band takes four rows and 72 rows make 18 bands. Even the
    // last, rows 68 to 71, has the bottom line in it.
    ASSERT_EQ(printed.runs.size(), 18u);
    for (const platform::PrintedRun& run : printed.runs) {
        EXPECT_EQ(run.kind, platform::PrintedRunKind::kDoubleDensity);
        EXPECT_EQ(run.count, 411);
    }
    EXPECT_EQ(printedLines(), 1) << "the blank line after the image";
}

TEST_F(ImagePrintTest, LargeEpsonBandsWithoutDarkDotsSendOnlyALineEnd) {
    const Bytes image(1024, 0x00);
    const FramedImage framed = frameImage(image.data(), image.size(), true);
    ASSERT_EQ(printFramedImage(framed, kLargeImage, printerOf(kEpson)), 0);
    const Bytes& out = printer_->bytes;
    // Band 0 (rows 0-1) is a line end alone; band 1 has graphics after 7 spaces.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 13), (Bytes{0x1B, 0x41, 0x08, 0x0D, 0x0A, 0x20, 0x20,
                                                           0x20, 0x20, 0x20, 0x20, 0x20, 0x1B}));
    // Band 35 (rows 70-71) is a line end alone too, after that of band 34.
    EXPECT_EQ(Bytes(out.end() - 8, out.end()),
              (Bytes{0x0D, 0x0A, 0x0D, 0x0A, 0x1B, 0x32, 0x0D, 0x0A}));
    // At four pins a dot, a band takes two rows. Of the 36 bands only the first and the last miss
    // the frame.
    EXPECT_EQ(printed().runs.size(), 34u);
}

TEST_F(ImagePrintTest, ThePrintedPageShowsTheFramedImageDotForDot) {
    struct Case {
        const char* what;
        PrinterKind kind;
        int16_t scale;
        bool fullScreen;
        int left;    // dots of the page before the bitmap
        int across;  // page dots per bitmap dot, across
        int down;    // and down
    };
    // The EPSON margin is spaces, each 12 columns wide at this density. The LASERJET margin is 24
    // dots, three zero bytes at the head of each row.
    const Case cases[] = {
        {"EPSON small display", kEpson, kSmallImage, true, 8 * 12, 3, 2},
        {"EPSON large picture", kEpson, kLargeImage, false, 7 * 12, 6, 4},
        {"LASERJET small picture", kLaserJet, kSmallImage, false, 24, 2, 2},
        {"LASERJET large display", kLaserJet, 5, true, 24, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer_->bytes.clear();
        const Bytes image = noise(c.fullScreen ? 1024 : 1008);
        const FramedImage framed = frameImage(image.data(), image.size(), c.fullScreen);
        ASSERT_EQ(printFramedImage(framed, c.scale, printerOf(c.kind)), 0);
        const platform::PrintedStream printed = this->printed();
        ASSERT_EQ(printed.pages.size(), 1u);
        const platform::PrintedPage& page = printed.pages[0];
        int mismatches = 0;
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                const bool inside = x >= c.left && y < kFramedHeight * c.down;
                // Each bitmap dot covers a block of page dots. On the small EPSON display, page
                // dot 114,4 gives (114 - 96) / 3 = 6 and 4 / 2 = 2, the upper left corner of the
                // frame.
                const bool expected = inside && framed.dotDark((x - c.left) / c.across, y / c.down);
                // The count goes up only for a dot that differs, and only the first five are
                // described, so a shifted image does not flood the output.
                if (page.dark(x, y) != expected && ++mismatches <= 5) {
                    ADD_FAILURE() << "dot " << x << "," << y << " should be "
                                  << (expected ? "dark" : "light");
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        if (c.kind == kLaserJet) {
            // The printer does not stretch rows, so each one is sent two or four times. A row is
            // the three margin bytes and 18 bytes widened as much: 3 + 36 = 39 or 3 + 72 = 75.
            const int repeats = c.scale == kSmallImage ? 2 : 4;
            ASSERT_EQ(printed.runs.size(), static_cast<size_t>(72 * repeats));
            for (const platform::PrintedRun& run : printed.runs) {
                EXPECT_EQ(run.count, c.scale == kSmallImage ? 39 : 75);
            }
        }
    }
}

TEST_F(ImagePrintTest, APrinterFailureStopsTheImageAtTheNextByte) {
    struct Case {
        PrinterKind kind;
        uint8_t refusal;
        uint8_t result;
    };
    // The result is the refusal with bit 0x10 taken out, for example 0x19 becomes 0x09.
    const Case cases[] = {{kEpson, 0x11, 0x01},
                          {kEpson, 0x30, 0x20},
                          {kLaserJet, 0x19, 0x09},
                          {kLaserJet, 0x18, 0x08}};
    const Bytes image = noise(1024);
    const FramedImage framed = frameImage(image.data(), image.size(), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.refusal));
        printer_->bytes.clear();
        printer_->refusals = 0;
        // Byte 200 falls inside image data on both kinds: in the first EPSON band, which starts at
        // byte 15, and in the fifth LASERJET row sent, which starts at byte 191.
        printer_->refuseFrom = 200;
        printer_->refusal = c.refusal;
        EXPECT_EQ(printFramedImage(framed, kSmallImage, printerOf(c.kind)), c.result);
        EXPECT_EQ(printer_->refusals, 1u) << "a byte of an image is not sent again";
        EXPECT_EQ(printer_->bytes.size(), 200u) << "nothing closes a failed image";
    }
}

TEST_F(ImagePrintTest, EscStopsTheImageAfterTheCurrentBandOrRow) {
    struct Case {
        const char* what;
        PrinterKind kind;
        size_t sent;
    };
    // The EPSON count is line spacing, margin, graphics start and columns, with no line end after
    // them. The LASERJET finishes both copies of the row, so a row is not left at half its height.
    const Case cases[] = {
        {"EPSON: the first band", kEpson, 3 + 8 + 4 + 411},
        {"LASERJET: the first row, twice", kLaserJet, 11 + 2 * (6 + 39)},
    };
    const Bytes image(1024, 0x00);
    const FramedImage framed = frameImage(image.data(), image.size(), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer_->bytes.clear();
        link::armAbort();
        // Esc is already waiting when printing starts, so the image stops at the first place where
        // the key is looked for.
        typeEsc();
        EXPECT_EQ(printFramedImage(framed, kSmallImage, printerOf(c.kind)), kImageAborted);
        EXPECT_EQ(printer_->bytes.size(), c.sent);
        link::disarmAbort();
    }
}

TEST_F(ImagePrintTest, LaserJetRowsAreFramedByTheRasterCommands) {
    const Bytes image(1008, 0xFF);
    const FramedImage framed = frameImage(image.data(), image.size(), false);
    ASSERT_EQ(printFramedImage(framed, kSmallImage, printerOf(kLaserJet)), 0);
    const Bytes& out = printer_->bytes;
    // Found at 0 means nothing precedes the resolution and the start of raster graphics. The
    // transfer of 39 bytes then follows at once.
    EXPECT_EQ(find(out, {0x1B, '*', 't', '7', '5', 'R', 0x1B, '*', 'r', '0', 'A', 0x1B, '*', 'b',
                         '3', '9', 'W'}),
              0u);
    // The end of raster graphics, then the blank line.
    EXPECT_EQ(Bytes(out.end() - 6, out.end()), (Bytes{0x1B, '*', 'r', 'B', 0x0D, 0x0A}));
}

}  // namespace
}  // namespace korvex::print
