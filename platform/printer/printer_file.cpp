#include "platform/printer/printer_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/printer/printer_write.h"

namespace korvex::platform {

namespace {

class PrinterFile : public PrinterBackend {
  public:
    explicit PrinterFile(std::string path) : path_(std::move(path)) {}
    ~PrinterFile() override { close(); }

    uint8_t status() override { return kPrinterReady; }

    uint8_t write(uint8_t byte, PrinterGiveUp giveUp) override {
        if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return kPrinterReady | kPrinterIoError;
        return kPrinterReady | buffer_.put(fd_, byte, giveUp);
    }

    uint8_t endJob() override {
        if (fd_ < 0) return kPrinterReady;
        uint8_t failure = buffer_.flush(fd_, nullptr);
        buffer_.clear();
        if (::close(fd_) != 0) failure = kPrinterIoError;
        fd_ = -1;
        // Bytes that could not be written are lost: an error, not a wait.
        return failure == 0 ? kPrinterReady : kPrinterReady | kPrinterIoError;
    }

    void close() override { endJob(); }

  private:
    std::string path_;
    int fd_ = -1;
    detail::PrinterBuffer buffer_;
};

}  // namespace

std::unique_ptr<PrinterBackend> openPrinterFile(const std::string& path) {
    return std::make_unique<PrinterFile>(path);
}

}  // namespace korvex::platform
