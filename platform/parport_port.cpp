#include "platform/parport_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvex::platform {

namespace {

class ParportPort : public PortBackend {
  public:
    explicit ParportPort(int fd) : fd_(fd) {}
    ~ParportPort() override { close(); }

    uint8_t readData() override {
        unsigned char value = 0xFF;
        if (fd_ >= 0) ioctl(fd_, PPRDATA, &value);
        return value;
    }

    void writeData(uint8_t value) override {
        unsigned char v = value;
        if (fd_ >= 0) ioctl(fd_, PPWDATA, &v);
    }

    uint8_t readStatus() override {
        unsigned char value = 0;
        if (fd_ >= 0) ioctl(fd_, PPRSTATUS, &value);
        return value;
    }

    void close() override {
        if (fd_ < 0) return;
        ioctl(fd_, PPRELEASE);
        ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<PortBackend> openParport(const std::string& devicePath) {
    int fd = ::open(devicePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Claiming fails on anything that is not a parport device (and on a port
    // another program holds exclusively); nothing has been written then.
    if (ioctl(fd, PPCLAIM) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<ParportPort>(fd);
}

}  // namespace korvex::platform
