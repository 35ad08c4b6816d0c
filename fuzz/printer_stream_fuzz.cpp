// The printer stream interpreter on arbitrary bytes: it never reads past the
// input, keeps to its page limit, and every recorded graphics command lies on
// a page it produced, at that page's resolution. Read a piece at a time (the
// pieces' sizes taken from the input), it finds the same pages.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/printer/printer_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvex::platform;
    const PrintedStream printed = interpretPrinterStream(data, size);
    if (printed.pages.size() > kMaxPrintedPages) std::abort();
    const int dpi = printed.laserJet ? 75 : 120;
    for (const PrintedPage& page : printed.pages) {
        if (page.dotsPerInchX != dpi || page.width <= 0 || page.height <= 0) std::abort();
        if (page.rows.size() !=
            static_cast<size_t>(page.rowBytes()) * static_cast<size_t>(page.height)) {
            std::abort();
        }
    }
    for (const PrintedRun& run : printed.runs) {
        if (run.page >= printed.pages.size() || run.count < 0 || run.y < 0) std::abort();
    }

    size_t pages = 0;
    PrinterStreamReader reader([&](const PrintedPage& page, size_t number) {
        if (number != ++pages) std::abort();
        if (number <= printed.pages.size() && page.rows != printed.pages[number - 1].rows)
            std::abort();
    });
    const size_t piece = size == 0 ? 1 : size_t{data[0]} % 13 + 1;
    for (size_t at = 0; at < size; at += piece)
        reader.feed(data + at, piece < size - at ? piece : size - at);
    reader.finish();
    if (!printed.truncated && pages != printed.pages.size()) std::abort();
    return 0;
}
