// The printer stream interpreter: where lines and pages begin and end, and
// every seed input of its fuzz target read without fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/printer/printer_stream.h"
#include "tests/support/status_printing.h"

namespace korvex::platform {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes the left side by value and grows that copy, so shared constants such as kEpsonDot stay
// unchanged through a chain of additions.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A count of zero gives an empty stream. Each round copies what has been gathered so far, so the
// cost grows with the square of n.
Bytes times(const Bytes& b, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) out = out + b;
    return out;
}

// The column count comes low byte first: 0x01 0x00 is one column, and 0x80 sets a single pin in
// it.
const Bytes kEpsonDot = {0x1B, 'K', 0x01, 0x00, 0x80};
// Here the count is the ASCII digit '1', for one data byte. Each such row also moves the position
// one dot down, so three in a row end at y 2.
const Bytes kRasterDot = {0x1B, '*', 'b', '1', 'W', 0x80};

TEST(PrinterStreamTest, PagesBeginAndEndWhereThePrinterWouldPutThem) {
    struct Case {
        const char* what;
        Bytes stream;
        bool laserJet;
        size_t pages;
        int lastDotY;  // y of the last run, on the last page
    };
    // EPSON positions count 1/72 inch: 63 feeds of 12 reach y 756, and the 64th reaches 768, which
    // is y 0 of the next page. LASERJET positions here count 1/75 inch, so a 1/6 inch feed of 12.5
    // dots lands on 12.
    const Case cases[] = {
        {"EPSON: 64 lines of 1/6 inch fill a page", kEpsonDot + times({0x0A}, 64) + kEpsonDot,
         false, 2, 0},
        {"EPSON: 63 do not", kEpsonDot + times({0x0A}, 63) + kEpsonDot, false, 1, 63 * 12},
        {"EPSON: ESC A sets the line feed in 1/72 inch",
         Bytes{0x1B, 'A', 8, 0x0A, 0x0A} + kEpsonDot, false, 1, 16},
        {"EPSON: ESC 2 puts it back", Bytes{0x1B, 'A', 8, 0x1B, '2', 0x0A} + kEpsonDot, false, 1,
         12},
        {"LASERJET: a form feed ends the page",
         Bytes{0x1B, 'E'} + kRasterDot + Bytes{0x0C} + kRasterDot, true, 2, 0},
        {"LASERJET: a reset ends a page with something on it",
         kRasterDot + Bytes{0x1B, 'E', 0x1B, 'E'} + kRasterDot, true, 2, 0},
        {"LASERJET: raster rows go down a dot each", times(kRasterDot, 3), true, 1, 2},
        {"LASERJET: 800 rows of 1/75 inch fill a page", times(kRasterDot, 801), true, 2, 0},
        {"LASERJET: 799 do not", times(kRasterDot, 800), true, 1, 799},
        {"LASERJET: a line feed is 1/6 inch", Bytes{0x1B, 'E', 0x0D, 0x0A} + kRasterDot, true, 1,
         12},
        {"nothing printed, no page", Bytes{0x1B, 'E', 0x0D, 0x0A, 0x0C, 0x0C}, true, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintedStream printed = interpretPrinterStream(c.stream.data(), c.stream.size());
        EXPECT_EQ(printed.laserJet, c.laserJet);
        EXPECT_EQ(printed.pages.size(), c.pages);
        // With no page there is no last run to look at, and c.pages - 1 below would wrap around.
        if (c.lastDotY < 0) continue;
        ASSERT_FALSE(printed.runs.empty());
        const PrintedRun& last = printed.runs.back();
        EXPECT_EQ(last.page, c.pages - 1);
        EXPECT_EQ(last.y, c.lastDotY);
        // The run list and the page bitmap must agree on the same dot.
        EXPECT_TRUE(printed.pages[last.page].dark(last.x, last.y));
    }
}

TEST(PrinterStreamTest, EndlessPagesStopAtTheLimit) {
    // Three pages more than are kept: the whole-stream call stops at the limit and sets truncated,
    // while PrinterStreamReader hands over pages beyond it.
    const Bytes stream = times(kEpsonDot + Bytes{0x0C}, static_cast<int>(kMaxPrintedPages) + 3);
    const PrintedStream printed = interpretPrinterStream(stream.data(), stream.size());
    EXPECT_EQ(printed.pages.size(), kMaxPrintedPages);
    EXPECT_TRUE(printed.truncated);
}

TEST(PrinterStreamTest, TheSeedInputsOfTheFuzzTargetPrintPages) {
    // Found from this source file's path as compiled, two levels up, so the source tree must still
    // be there when the test runs.
    const auto corpus = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" /
                        "corpus" / "printer_stream";
    ASSERT_TRUE(std::filesystem::is_directory(corpus));
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
        const PrintedStream printed = interpretPrinterStream(bytes.data(), bytes.size());
        EXPECT_EQ(printed.pages.size(), 1u);
        EXPECT_FALSE(printed.runs.empty());
        ++seeds;
    }
    // Without a minimum, an empty directory would pass with nothing read.
    EXPECT_GE(seeds, 4);
}

}  // namespace
}  // namespace korvex::platform
