// Preview pages read back by a PNG reader that shares nothing with the
// program (tests/support/png_pixels.py, on Python's zlib): each page is a
// whole 8.5 by 11 inch sheet with square pixels, and the printer's dots, of
// either family, land inside the unprinted margins and fill the printable
// area to its edges.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printer/printer_backend.h"
#include "platform/printer/printer_map.h"
#include "platform/printer/printer_preview.h"
#include "tests/support/external_tool.h"
#include "tests/support/scratch_dir.h"

namespace korvex::platform {
namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& out, const Bytes& more, int times = 1) {
    for (int i = 0; i < times; ++i) out.insert(out.end(), more.begin(), more.end());
}

// A graphics command of n bytes, every dot printed.
Bytes epsonGraphics(uint8_t command, int n) {
    Bytes b = {0x1B, command, static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    b.insert(b.end(), static_cast<size_t>(n), 0xFF);
    return b;
}

// EPSON: a page of image bands dark from edge to edge and wider than the
// paper, then 65 text-high lines, one more than a page holds.
Bytes epsonJob() {
    Bytes job = {0x1B, 'A', 8};
    Bytes band = epsonGraphics('L', 2000);
    append(band, {0x0D, 0x0A});
    append(job, band, 96);
    append(job, {0x1B, '2'});
    Bytes line = epsonGraphics('K', 1000);
    append(line, {0x0D, 0x0A});
    append(job, line, 65);
    return job;
}

// LASERJET: 801 raster rows of 640 dots at 75 dots an inch, wider than the
// paper and one row more than a page holds.
Bytes laserJetJob() {
    Bytes job = {0x1B, 'E', 0x1B, '*', 't', '7', '5', 'R', 0x1B, '*', 'r', '0', 'A'};
    Bytes row = {0x1B, '*', 'b', '8', '0', 'W'};
    row.insert(row.end(), 80, 0xFF);
    append(job, row, 801);
    append(job, {0x1B, '*', 'r', 'B', 0x0C});
    return job;
}

struct Read {
    int width = -1, height = -1;
    long ppmX = -1, ppmY = -1;
    long dark = -1;
    int left = -1, top = -1, right = -1, bottom = -1;
};

bool readPage(const std::string& path, Read& r) {
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path() / "support" / "png_pixels.py").string();
    std::string out;
    if (!korvex::testing::runTool("python3 '" + script + "' '" + path + "'", out)) return false;
    std::istringstream in(out);
    std::string name;
    in >> name >> r.width >> r.height >> r.ppmX >> r.ppmY >> r.dark >> r.left >> r.top >> r.right >>
        r.bottom;
    return !in.fail();
}

TEST(PrinterPreviewTest, PagesAreSheetsWithTheUnprintedMarginsAroundTheDots) {
    if (!korvex::testing::haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    constexpr int kDpi = 150;
    // The margins in whole pixels: 1/4 inch left and right, 1/6 inch at the
    // top and bottom; the pixel that straddles a margin's inner edge may be
    // dark, none wholly inside it.
    constexpr int kLeft = kDpi / 4;                              // pixels 0 to 36 unprinted
    constexpr int kRight = (kDpi * 33 + 3) / 4;                  // 8.25 inches: from pixel 1238
    constexpr int kTop = kDpi / 6;                               // pixels 0 to 24
    constexpr int kBottom = kDpi * 11 - kDpi / 6;                // from pixel 1625
    constexpr long kPrintable = long{kDpi} * 8 * kDpi * 32 / 3;  // 8 by 10 2/3 inches

    struct Case {
        const char* what;
        Bytes job;
        int pages;
        int lastTop;     // where the dots on the last page begin
        int lastBottom;  // and end
    };
    const Case cases[] = {
        {"EPSON", epsonJob(), 3, kTop, kTop + 16},       // one line of 8 pins at 72 an inch
        {"LASERJET", laserJetJob(), 2, kTop, kTop + 2},  // one row of 1/75 inch: 2 pixels
    };
    int job = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto printer = openPrinterTarget("preview:" + dir.path());
        for (uint8_t b : c.job) ASSERT_EQ(printer->write(b, nullptr), kPrinterReady);
        ASSERT_EQ(printer->endJob(nullptr), kPrinterReady);
        ++job;
        for (int page = 1; page <= c.pages + 1; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            char name[40];
            std::snprintf(name, sizeof name, "/print-%04d-%02d.png", job, page);
            const std::string path = dir.path() + name;
            if (page > c.pages) {
                EXPECT_FALSE(std::filesystem::exists(path));
                continue;
            }
            Read r;
            ASSERT_TRUE(readPage(path, r));
            EXPECT_EQ(r.width, 1275);
            EXPECT_EQ(r.height, 1650);
            EXPECT_EQ(r.width * 22, r.height * 17) << "8.5 by 11";
            EXPECT_EQ(r.ppmX, r.ppmY) << "square pixels";
            EXPECT_EQ(std::lround(static_cast<double>(r.ppmX) * 0.0254), kDpi);
            ASSERT_GT(r.dark, 0);
            EXPECT_GE(r.left, kLeft);
            EXPECT_LT(r.right, kRight);
            EXPECT_GE(r.top, kTop);
            EXPECT_LT(r.bottom, kBottom);
            // Every line starts at the printable area's left edge and runs
            // past its right edge, where the dots stop.
            EXPECT_LE(r.left, kLeft + 1);
            EXPECT_GE(r.right, kRight - 3);
            if (page == 1) {
                EXPECT_EQ(r.dark, kPrintable) << "a full page is dark all over its printable area";
                EXPECT_LE(r.top, kTop + 1);
                EXPECT_GE(r.bottom, kBottom - 2);
            } else if (page == c.pages) {
                EXPECT_EQ(r.top, c.lastTop) << "what overflows starts the next page at the top";
                EXPECT_EQ(r.bottom, c.lastBottom - 1);
            }
        }
    }
}

}  // namespace
}  // namespace korvex::platform
