// The printer stream interpreter on arbitrary bytes: it never reads past the
// input, keeps to its page limit, and every recorded graphics command lies on
// a page it produced, at that page's resolution.
#include <cstdint>
#include <cstdlib>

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
    return 0;
}
