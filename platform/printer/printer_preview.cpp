#include "platform/printer/printer_preview.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korvex::platform {

namespace {

// A job larger than this is not a print job of this program; its bytes are
// refused rather than held without limit.
constexpr size_t kMaxJobBytes = 64u << 20;

constexpr double kMetresPerInch = 0.0254;

std::string pageName(int job, size_t page) {
    char name[40];
    std::snprintf(name, sizeof name, "print-%04d-%02zu.png", job, page);
    return name;
}

class PrinterPreview : public PrinterBackend {
  public:
    explicit PrinterPreview(std::string directory) : directory_(std::move(directory)) {}
    ~PrinterPreview() override { close(); }

    uint8_t status() override { return kPrinterReady; }

    uint8_t write(uint8_t byte, PrinterGiveUp) override {
        if (job_.size() >= kMaxJobBytes) return kPrinterReady | kPrinterIoError;
        job_.push_back(byte);
        return kPrinterReady;
    }

    uint8_t endJob() override {
        if (job_.empty()) return kPrinterReady;
        const PrintedStream printed = interpretPrinterStream(job_.data(), job_.size());
        job_.clear();
        if (printed.pages.empty()) return kPrinterReady;
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
        const std::filesystem::path dir(directory_);
        int job = 1;
        while (job < 9999 && std::filesystem::exists(dir / pageName(job, 1), error)) ++job;
        bool ok = true;
        for (size_t i = 0; i < printed.pages.size(); ++i) {
            ok = writePagePng(printed.pages[i], (dir / pageName(job, i + 1)).string()) && ok;
        }
        return ok ? kPrinterReady : kPrinterReady | kPrinterIoError;
    }

    void close() override { endJob(); }

  private:
    std::string directory_;
    std::vector<uint8_t> job_;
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
