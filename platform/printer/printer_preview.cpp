/*
 * Turns a job's printer bytes into PNG pages in a directory. Bytes gather in held_ and go in
 * blocks to reader_, which calls writePage with each page and its number; the page is then drawn
 * on a bitmap of the whole sheet, encoded and saved. A page that cannot be written sets failed_,
 * which makes the rest of the job fail until endJob resets it. The destructor closes the printer,
 * which ends a job still open.
 */
#include "platform/printer/printer_preview.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/png_file.h"

namespace korvex::platform {

namespace {

// Bytes held before they are read: the pages are drawn as the bytes come.
constexpr size_t kFeedBlock = 4096;

std::string pageName(int job, size_t page) {
    // The widths are minimums: job 3, page 1 gives print-0003-01.png, and page 100 simply takes
    // three digits.
    char name[40];
    std::snprintf(name, sizeof name, "print-%04d-%02zu.png", job, page);
    return name;
}

class PrinterPreview : public PrinterBackend {
  public:
    explicit PrinterPreview(std::string directory)
        : directory_(std::move(directory)),
          reader_([this](const PrintedPage& page, size_t number) { writePage(page, number); }) {}
    ~PrinterPreview() override { close(); }

    uint8_t status() override { return kPrinterReady; }

    // A page that could not be written fails the byte that finished it and
    // every byte after it in the job.
    uint8_t write(uint8_t byte, PrinterGiveUp) override {
        if (failed_) return kPrinterReady | kPrinterIoError;
        held_.push_back(byte);
        if (held_.size() >= kFeedBlock) feedHeld();
        return failed_ ? kPrinterReady | kPrinterIoError : kPrinterReady;
    }

    uint8_t writeBlock(std::span<const uint8_t> bytes, PrinterGiveUp, size_t& taken) override {
        taken = 0;
        while (taken < bytes.size()) {
            if (failed_) return kPrinterReady | kPrinterIoError;
            // Fewer than kFeedBlock bytes are ever held between two calls.
            const size_t n = std::min(kFeedBlock - held_.size(), bytes.size() - taken);
            // With 100 bytes held and a block of 5000, the first round takes 3996 and feeds a full
            // 4096, and the second leaves 1004 held.
            held_.insert(held_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(taken),
                         bytes.begin() + static_cast<std::ptrdiff_t>(taken + n));
            taken += n;
            if (held_.size() >= kFeedBlock) {
                feedHeld();
                // The byte that finished a page that could not be written
                // fails, as write says.
                if (failed_) {
                    // Each round takes at least one byte, so this cannot wrap. The failure is put
                    // on the last byte of the block just fed, wherever in it the page really
                    // ended.
                    --taken;
                    return kPrinterReady | kPrinterIoError;
                }
            }
        }
        return kPrinterReady;
    }

    uint8_t deliver(PrinterGiveUp) override {
        // Only feeds the reader; finish is left to endJob, so a delivery in mid-job does not end
        // the page.
        feedHeld();
        return failed_ ? kPrinterReady | kPrinterIoError : kPrinterReady;
    }

    uint8_t endJob(PrinterGiveUp) override {
        feedHeld();
        reader_.finish();
        // Read after finish, because the job's last page may be written, and fail, in there.
        // failure_ is kept, so the reason can still be asked for after the job; the next job's
        // first page clears it.
        const bool failed = failed_;
        failed_ = false;
        job_ = 0;
        return failed ? kPrinterReady | kPrinterIoError : kPrinterReady;
    }

    void close() override { endJob(nullptr); }

  private:
    void feedHeld() {
        // After a failure the held bytes are dropped unread. Clearing in both cases keeps held_
        // below kFeedBlock, which writeBlock's subtraction relies on.
        if (!failed_) reader_.feed(held_.data(), held_.size());
        held_.clear();
    }

    // The job's number is chosen at its first page.
    void writePage(const PrintedPage& page, size_t number) {
        // The reader can still hand over pages after a failure, from the same block or from
        // finish; they are skipped, so the first reason stays.
        if (failed_) return;
        const std::filesystem::path dir(directory_);
        if (job_ == 0) {
            failure_.clear();
            std::error_code error;
            std::filesystem::create_directories(dir, error);
            if (error) {
                failed(directory_ + ": " + error.message());
                return;
            }
            // Takes the first number whose page 1 is not there: with print-0001-01.png and
            // print-0002-01.png present, the job becomes 3. Later pages keep that number, and the
            // search stops at 9999.
            job_ = 1;
            while (job_ < 9999 && std::filesystem::exists(dir / pageName(job_, 1), error)) ++job_;
        }
        const std::string path = (dir / pageName(job_, number)).string();
        // Cleared so that a refusal without a system error, such as a page with no width, is not
        // explained by an older errno.
        errno = 0;
        if (!writePagePng(page, path))
            failed(path + ": " + (errno != 0 ? std::strerror(errno) : "cannot be written"));
    }

    void failed(const std::string& why) {
        failed_ = true;
        failure_ = why;
    }

    std::string directory_;
    std::vector<uint8_t> held_;
    PrinterStreamReader reader_;
    int job_ = 0;  // the job's number in the directory, 0 before its first page
    bool failed_ = false;
};

}  // namespace

namespace {

constexpr int64_t kUnitsPerPixel = kSheetUnitsPerInch / kPreviewDotsPerInch;
constexpr int kSheetPixelsAcross = static_cast<int>(kSheetWidth / kUnitsPerPixel);
constexpr int kSheetPixelsDown = static_cast<int>(kSheetHeight / kUnitsPerPixel);

// The span of sheet pixels that a printer dot covers, given the dot's edges
// in sheet units; every dot covers at least one pixel.
std::pair<int, int> pixelSpan(int64_t from, int64_t to) {
    // The span is half-open. A dot from 2.2 to 2.7 pixels gives {2, 3}, its one guaranteed pixel;
    // one from 2.5 to 4.2 gives {2, 4}.
    const int64_t first = from / kUnitsPerPixel;
    return {static_cast<int>(first), static_cast<int>(std::max(first + 1, to / kUnitsPerPixel))};
}

// The page's dots drawn on the whole sheet, its printable area placed inside
// the margins.
std::vector<uint8_t> drawSheet(const PrintedPage& page, const BilevelImage& sheet) {
    std::vector<uint8_t> rows(sheet.rowBytes() * static_cast<size_t>(sheet.height), 0);
    const auto set = [&](int x, int y) {
        // Dots that fall outside the sheet are clipped here, which keeps the index below inside
        // rows.
        if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) return;
        uint8_t& byte =
            rows[static_cast<size_t>(y) * sheet.rowBytes() + static_cast<size_t>(x / 8)];
        // The leftmost pixel is the high bit: x = 10 sets 0x20 in the row's second byte.
        byte = static_cast<uint8_t>(byte | (0x80 >> (x % 8)));
    };
    // Both edges are worked out from the margin, multiplying before dividing, so rounding does not
    // add up along the row. A dot's right edge is the next dot's left edge, so neighbouring dots
    // leave no gap.
    const auto across = [&](int x) {
        return pixelSpan(
            kSheetMarginLeft + int64_t{x} * kSheetUnitsPerInch / page.dotsPerInchX,
            kSheetMarginLeft + int64_t{x + 1} * kSheetUnitsPerInch / page.dotsPerInchX);
    };
    const size_t pageRowBytes = static_cast<size_t>(page.rowBytes());
    for (int y = 0; y < page.height; ++y) {
        const auto [top, bottom] =
            pixelSpan(kSheetMarginTop + int64_t{y} * kSheetUnitsPerInch / page.dotsPerInchY,
                      kSheetMarginTop + int64_t{y + 1} * kSheetUnitsPerInch / page.dotsPerInchY);
        const uint8_t* dots = &page.rows[static_cast<size_t>(y) * pageRowBytes];
        for (size_t i = 0; i < pageRowBytes; ++i) {
            if (dots[i] == 0) continue;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = static_cast<int>(i * 8) + bit;
                // Bits past the page's width are padding in the row's last byte and are not drawn.
                if ((dots[i] & (0x80 >> bit)) == 0 || x >= page.width) continue;
                const auto [left, right] = across(x);
                for (int py = top; py < bottom; ++py)
                    for (int px = left; px < right; ++px) set(px, py);
            }
        }
    }
    return rows;
}

}  // namespace

bool writePagePng(const PrintedPage& page, const std::string& path) {
    // drawSheet divides by the resolutions and indexes rows without checks of its own, so both
    // must hold before it is called.
    if (page.width <= 0 || page.height <= 0 || page.dotsPerInchX <= 0 || page.dotsPerInchY <= 0 ||
        page.rows.size() != static_cast<size_t>(page.rowBytes()) * static_cast<size_t>(page.height))
        return false;
    BilevelImage sheet;
    sheet.width = kSheetPixelsAcross;
    sheet.height = kSheetPixelsDown;
    sheet.dotsPerInch = kPreviewDotsPerInch;
    // drawSheet needs only the sheet's measurements, so these are set first and the rows filled in
    // afterwards.
    const std::vector<uint8_t> rows = drawSheet(page, sheet);
    sheet.rows = rows;
    const std::vector<uint8_t> png = encodeBilevelPng(sheet);
    if (png.empty()) return false;
    // Opened only once the PNG is complete, so a page that cannot be encoded leaves an existing
    // file of that name alone.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Buffered bytes may reach the disk only at the close, so its failure counts as a failed
    // write, and the incomplete file is removed.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}

std::unique_ptr<PrinterBackend> openPrinterPreview(const std::string& directory) {
    return std::make_unique<PrinterPreview>(directory);
}

}  // namespace korvex::platform
