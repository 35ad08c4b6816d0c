#include "platform/printer/printer_map.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/printer/printer_command.h"
#include "platform/printer/printer_device.h"
#include "platform/printer/printer_file.h"
#include "platform/printer/printer_preview.h"

namespace korvex::platform {

namespace {

// What is answered when there is no printer: not selected, and an error, so
// that a byte sent all the same fails at once instead of waiting.
constexpr uint8_t kNoPrinterStatus = kPrinterIoError;

class NoPrinter : public PrinterBackend {
  public:
    explicit NoPrinter(bool noneConfigured) : noneConfigured_(noneConfigured) {}
    uint8_t status() override { return kNoPrinterStatus; }
    uint8_t write(uint8_t, PrinterGiveUp) override { return kNoPrinterStatus; }
    uint8_t deliver(PrinterGiveUp) override { return kNoPrinterStatus; }
    uint8_t endJob(PrinterGiveUp) override { return kNoPrinterStatus; }
    void close() override {}
    bool noneConfigured() const override { return noneConfigured_; }

  private:
    bool noneConfigured_;
};

bool exists(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0;
}

// A character device, or a path under /dev that is not there now (a USB
// printer switched off): never a file to create.
bool isDevice(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return S_ISCHR(info.st_mode);
    return path.compare(0, 5, "/dev/") == 0;
}

}  // namespace

std::string printerTarget() {
    const char* value = std::getenv(kPrinterVariable);
    if (value != nullptr && *value != '\0') return value;
    for (const char* device : kDefaultPrinterDevices) {
        if (exists(device)) return device;
    }
    return {};
}

std::unique_ptr<PrinterBackend> openPrinterTarget(const std::string& target) {
    if (target.empty()) return std::make_unique<NoPrinter>(true);
    if (target[0] == kCommandPrefix) {
        const std::string command = target.substr(1);
        if (command.find_first_not_of(" \t") == std::string::npos) return openNoPrinter();
        return openPrinterCommand(command);
    }
    const size_t prefixLength = std::strlen(kPreviewPrefix);
    if (target.compare(0, prefixLength, kPreviewPrefix) == 0) {
        const std::string directory = target.substr(prefixLength);
        if (directory.empty()) return openNoPrinter();
        return openPrinterPreview(directory);
    }
    if (isDevice(target)) return openPrinterDevice(target);
    return openPrinterFile(target);
}

std::unique_ptr<PrinterBackend> openNoPrinter() {
    return std::make_unique<NoPrinter>(false);
}

std::unique_ptr<PrinterBackend> openConfiguredPrinter() {
    return openPrinterTarget(printerTarget());
}

}  // namespace korvex::platform
