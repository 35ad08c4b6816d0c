// What a printer makes of the bytes this program sends it: an interpreter of
// exactly the EPSON and LASERJET sequences the printer driver uses, drawing
// the dots on pages at the printers' own resolutions. The preview renders
// these pages; tests read printed text and images back from them.
//
// EPSON: ESC K nL nH (single-density graphics, 60 columns an inch), ESC L nL
// nH (double density, 120 an inch), ESC A n (line spacing n/72 inch), ESC 2
// (1/6 inch), CR, LF, space (1/10 inch), FF. Pages are 120 by 72 dots an inch.
// LASERJET: ESC E (reset, ends a page with something on it), ESC *t#R (raster
// resolution), ESC *r#A (start raster graphics), ESC *b#W (one raster row of
// # bytes), ESC *rB (end raster graphics), CR, LF (1/6 inch), space, FF. Pages
// are 75 dots an inch. The first sequence that belongs to one family decides
// the pages' resolution; a stream with neither is taken as EPSON.
//
// A page is the part of an 8.5 by 11 inch sheet that the printer reaches: 8
// by 10 2/3 inches, a quarter of an inch in from the left and right edges and
// a sixth of an inch in from the top and bottom (for EPSON continuous paper:
// a third of an inch left unprinted across each perforation). A page's dot
// (0, 0) is the top left corner of that area, where the first line starts.
// Dots beyond its right edge are lost, and output that passes its bottom edge
// continues at the top of the next page. Other bytes and sequences are
// skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvex::platform {

// The sheet and the area printed on, in 1/3600 inch: every step of both
// printer families divides it evenly.
constexpr int64_t kSheetUnitsPerInch = 3600;
constexpr int64_t kSheetWidth = kSheetUnitsPerInch * 17 / 2;  // 8.5 inches
constexpr int64_t kSheetHeight = kSheetUnitsPerInch * 11;     // 11 inches
constexpr int64_t kSheetMarginLeft = kSheetUnitsPerInch / 4;  // and right
constexpr int64_t kSheetMarginTop = kSheetUnitsPerInch / 6;   // and bottom
constexpr int64_t kPrintableWidth = kSheetWidth - 2 * kSheetMarginLeft;
constexpr int64_t kPrintableHeight = kSheetHeight - 2 * kSheetMarginTop;

// One page's printable area at the printer's resolution (EPSON 120 by 72
// dots an inch, 960 by 768 dots; LASERJET 75, 600 by 800).
struct PrintedPage {
    int width = 0;   // dots across
    int height = 0;  // dots down
    int dotsPerInchX = 0;
    int dotsPerInchY = 0;
    std::vector<uint8_t> rows;  // bit per dot, rows of (width + 7) / 8 bytes, MSB leftmost, 1 dark

    bool dark(int x, int y) const;
    void setDark(int x, int y);
    int rowBytes() const { return (width + 7) / 8; }
};

enum class PrintedRunKind : uint8_t {
    kSingleDensity,  // ESC K
    kDoubleDensity,  // ESC L
    kRasterRow,      // ESC *b#W
};

// One graphics command as it landed: where its first dot column (or raster
// row) is, in dots of its page, and how many columns or bytes it carried.
struct PrintedRun {
    PrintedRunKind kind;
    size_t page;
    int x;
    int y;
    int count;
};

struct PrintedStream {
    std::vector<PrintedPage> pages;  // every page that received graphics
    std::vector<PrintedRun> runs;    // every graphics command that received its bytes
    bool laserJet = false;           // the pages are LASERJET pages
    bool truncated = false;          // more than kMaxPrintedPages pages: the rest is left out
};

// interpretPrinterStream keeps every page in memory, and so no more than this
// many; a reader with a page sink has no limit.
constexpr size_t kMaxPrintedPages = 500;

PrintedStream interpretPrinterStream(const uint8_t* data, size_t size);

// Receives each page as soon as it is finished (the page's number counts
// from 1 in the stream); the page is let go of after the call.
using PrinterPageSink = std::function<void(const PrintedPage& page, size_t number)>;

// The same reading fed a piece at a time: pages go to the sink as they are
// finished, so that memory does not grow with the number of pages (only the
// page being printed and the start of an unfinished command are held).
// Cutting the bytes into pieces anywhere gives the pages reading them whole
// gives, except within a raster row announced larger than 1 MB.
class PrinterStreamReader {
  public:
    explicit PrinterStreamReader(PrinterPageSink sink);
    ~PrinterStreamReader();
    PrinterStreamReader(const PrinterStreamReader&) = delete;
    PrinterStreamReader& operator=(const PrinterStreamReader&) = delete;

    void feed(const uint8_t* data, size_t size);
    // The end of the stream: what is held is read, the last page goes to the
    // sink, and the reader starts afresh for the next stream.
    void finish();

  private:
    struct State;
    PrinterPageSink sink_;
    std::unique_ptr<State> state_;
};

}  // namespace korvex::platform
