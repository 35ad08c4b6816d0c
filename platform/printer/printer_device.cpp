#include "platform/printer/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/printer/printer_write.h"

namespace korvex::platform {

namespace {

// Register bits of the lines the BIOS reports the other way round.
constexpr int kLowActiveLines = LP_PACK | LP_PERRORP;

class PrinterDevice : public PrinterBackend {
  public:
    explicit PrinterDevice(std::string path) : path_(std::move(path)) {}
    ~PrinterDevice() override { close(); }

    uint8_t status() override {
        if (!open()) return kPrinterIoError;
        int lp = 0;
        // A character device without the status call (a serial line, /dev/null)
        // takes bytes without saying more: ready.
        if (::ioctl(fd_, LPGETSTATUS, &lp) < 0) return kPrinterReady;
        return biosStatusFromLp(lp);
    }

    uint8_t write(uint8_t byte, PrinterGiveUp giveUp) override {
        size_t taken = 0;
        return writeBlock({&byte, 1}, giveUp, taken);
    }

    // The driver takes what the printer's buffer holds; a printer that takes
    // nothing is waited for as a byte is. The bytes it took are out, so a
    // failure is the first byte behind them.
    uint8_t writeBlock(std::span<const uint8_t> bytes, PrinterGiveUp giveUp,
                       size_t& taken) override {
        taken = 0;
        if (!open()) return kPrinterIoError;
        if (bytes.empty()) return kPrinterReady;
        const uint8_t failure =
            detail::writePatiently(fd_, bytes.data(), bytes.size(), taken, giveUp);
        if (failure == 0) return kPrinterReady;
        // The port's lines tell why (paper end, off line); the failure bit is
        // added to them.
        return static_cast<uint8_t>((status() & ~kPrinterTimeOut) | failure);
    }

    // Every byte went out on a write of its block.
    uint8_t deliver(PrinterGiveUp) override { return kPrinterReady; }

    uint8_t endJob(PrinterGiveUp) override {
        close();
        return kPrinterReady;
    }

    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    bool open() {
        // Non-blocking, so that a printer that takes nothing cannot hold a
        // write beyond the stall limit.
        if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd_ >= 0;
    }

    std::string path_;
    int fd_ = -1;
};

}  // namespace

uint8_t biosStatusFromLp(int lpStatus) {
    return static_cast<uint8_t>(((lpStatus ^ kLowActiveLines) & 0xF8));
}

std::unique_ptr<PrinterBackend> openPrinterDevice(const std::string& path) {
    return std::make_unique<PrinterDevice>(path);
}

}  // namespace korvex::platform
