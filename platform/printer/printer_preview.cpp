#include "platform/printer/printer_preview.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korvex::platform {

namespace {

// Bytes held before they are read: the pages are drawn as the bytes come.
constexpr size_t kFeedBlock = 4096;

constexpr double kMetresPerInch = 0.0254;

std::string pageName(int job, size_t page) {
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

    uint8_t deliver(PrinterGiveUp) override {
        feedHeld();
        return failed_ ? kPrinterReady | kPrinterIoError : kPrinterReady;
    }

    uint8_t endJob(PrinterGiveUp) override {
        feedHeld();
        reader_.finish();
        const bool failed = failed_;
        failed_ = false;
        job_ = 0;
        return failed ? kPrinterReady | kPrinterIoError : kPrinterReady;
    }

    void close() override { endJob(nullptr); }

  private:
    void feedHeld() {
        if (!failed_) reader_.feed(held_.data(), held_.size());
        held_.clear();
    }

    // The job's number is chosen at its first page.
    void writePage(const PrintedPage& page, size_t number) {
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
            job_ = 1;
            while (job_ < 9999 && std::filesystem::exists(dir / pageName(job_, 1), error)) ++job_;
        }
        const std::string path = (dir / pageName(job_, number)).string();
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

// libpng would print its messages on the terminal the program draws on.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// libpng reports errors by jumping back here; nothing between the setjmp and
// the jump owns resources of its own.
bool encodePage(png_structp png, png_infop info, const PrintedPage& page, std::FILE* file,
                png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
                 static_cast<png_uint_32>(page.height), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, static_cast<png_uint_32>(page.dotsPerInchX / kMetresPerInch + 0.5),
                 static_cast<png_uint_32>(page.dotsPerInchY / kMetresPerInch + 0.5),
                 PNG_RESOLUTION_METER);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(page.rowBytes());
    for (int y = 0; y < page.height; ++y) {
        const uint8_t* dots = &page.rows[static_cast<size_t>(y) * rowBytes];
        // In a bilevel grey PNG a 0 bit is black.
        for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<png_byte>(~dots[i]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writePagePng(const PrintedPage& page, const std::string& path) {
    if (page.width <= 0 || page.height <= 0) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(page.rowBytes()));
    bool ok = info != nullptr && encodePage(png, info, page, file, row.data());
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}

std::unique_ptr<PrinterBackend> openPrinterPreview(const std::string& directory) {
    return std::make_unique<PrinterPreview>(directory);
}

}  // namespace korvex::platform
