#include "platform/printer/printer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/printer/printer_write.h"

namespace korvex::platform {

namespace {

class PrinterFile : public PrinterBackend {
  public:
    explicit PrinterFile(std::string path) : path_(std::move(path)) {}
    ~PrinterFile() override { close(); }

    // A FIFO nobody reads is a printer switched off; any other file is
    // always ready.
    uint8_t status() override {
        if (fd_ >= 0 || !isFifo()) return kPrinterReady;
        return open() ? kPrinterReady : kPrinterIoError;
    }

    uint8_t write(uint8_t byte, PrinterGiveUp giveUp) override {
        if (fd_ < 0 && !open()) return kPrinterIoError;
        const uint8_t failure = buffer_.put(fd_, byte, giveUp);
        if (failure == kPrinterIoError) failed(buffer_.error());
        return kPrinterReady | failure;
    }

    uint8_t writeBlock(std::span<const uint8_t> bytes, PrinterGiveUp giveUp,
                       size_t& taken) override {
        taken = 0;
        if (fd_ < 0 && !open()) return kPrinterIoError;
        const uint8_t failure = buffer_.putBlock(fd_, bytes, taken, giveUp);
        if (failure == kPrinterIoError) failed(buffer_.error());
        return kPrinterReady | failure;
    }

    uint8_t deliver(PrinterGiveUp giveUp) override {
        if (fd_ < 0) return kPrinterReady;
        uint8_t failure = buffer_.flushAll(fd_, giveUp);
        if (failure == kPrinterIoError) failed(buffer_.error());
        // Without anyone to give up, bytes that could not be written in time
        // are lost: an error, not a wait.
        if (failure == kPrinterTimeOut && giveUp == nullptr) {
            failure_ = path_ + ": the printer took nothing for 10 seconds";
            failure = kPrinterIoError;
        }
        return kPrinterReady | failure;
    }

    uint8_t endJob(PrinterGiveUp giveUp) override {
        if (fd_ < 0) return kPrinterReady;
        uint8_t status = deliver(giveUp);
        buffer_.clear();
        if (::close(fd_) != 0 && (status & kPrinterIoError) == 0) {
            failed(errno);
            status |= kPrinterIoError;
        }
        fd_ = -1;
        signals_.release();
        return status;
    }

    void close() override { endJob(nullptr); }

  private:
    bool isFifo() const {
        struct stat info {};
        return ::stat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    // Non-blocking, so that a FIFO without a reader fails at once (ENXIO)
    // instead of holding the program in open().
    bool open() {
        failure_.clear();
        signals_.hold();
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            // A regular file takes large writes; a FIFO or a device as a pipe does.
            struct stat info {};
            const bool regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
            buffer_.setBlock(regular ? detail::PrinterBuffer::kFileBlock
                                     : detail::PrinterBuffer::kPipeBlock);
            return true;
        }
        if (errno == ENXIO) {
            failure_ = path_ + ": printer FIFO has no reader";
        } else {
            failed(errno);
        }
        signals_.release();
        return false;
    }

    void failed(int error) { failure_ = path_ + ": " + std::strerror(error); }

    std::string path_;
    int fd_ = -1;
    detail::PrinterBuffer buffer_;
    detail::WriteSignalsIgnored signals_;
};

}  // namespace

std::unique_ptr<PrinterBackend> openPrinterFile(const std::string& path) {
    return std::make_unique<PrinterFile>(path);
}

}  // namespace korvex::platform
