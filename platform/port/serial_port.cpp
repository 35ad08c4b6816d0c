#include "platform/port/serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvex::platform {

namespace {

// Status register bits of the two wires, as the line driver reads them.
constexpr uint8_t kWire0Status = 0x20;
constexpr uint8_t kWire1Status = 0x10;

// The control lines that drive the wires.
constexpr int kWireLines = TIOCM_DTR | TIOCM_RTS;
// The other output lines of the modem-control word (Linux's values, which the
// C library's headers leave out): they drive none of the wires.
constexpr int kOut1 = 0x2000;
constexpr int kOut2 = 0x4000;
constexpr int kLoop = 0x8000;

// The control lines for a data register value: bit 0 set releases wire 0
// (DTR set), bit 1 set releases wire 1 (RTS set).
int linesFor(uint8_t data) {
    return ((data & 1) ? TIOCM_DTR : 0) | ((data & 2) ? TIOCM_RTS : 0);
}

// The errors of a modem-line call that say the device went away under the
// open descriptor (a USB adapter pulled out, a port hung up).
bool deviceGone(int err) {
    return err == EIO || err == ENODEV || err == ENXIO;
}

class SerialPort : public PortBackend {
  public:
    // lines: the output lines found at open, so that a TIOCMSET keeps the
    // ones that are not the wires' (OUT1, OUT2, LOOP) as they were.
    SerialPort(int fd, int lines) : fd_(fd), others_(lines & (kOut1 | kOut2 | kLoop)) {
        lines_ = lines & kWireLines;
        int both = kWireLines;
        if (ioctl(fd_, TIOCMBIS, &both) == 0) lines_ = kWireLines;
    }
    ~SerialPort() override { close(); }

    // The modem lines cannot be read back without a call; the value last
    // written stands for them. Opening has released both wires.
    uint8_t readData() override { return data_; }

    // In the handshake each write changes one line, which one call sets or
    // clears; a write that changes none makes no call at all, since each
    // costs about a millisecond on a USB adapter.
    void writeData(uint8_t value) override {
        data_ = value;
        if (fd_ < 0 || lost_) return;
        const int want = linesFor(value);
        const int set = want & ~lines_;
        const int clear = lines_ & ~want;
        int rc = 0;
        if (set != 0 && clear != 0) {
            int all = others_ | want;
            rc = ioctl(fd_, TIOCMSET, &all);
        } else if (set != 0) {
            rc = ioctl(fd_, TIOCMBIS, &set);
        } else if (clear != 0) {
            rc = ioctl(fd_, TIOCMBIC, &clear);
        } else {
            return;
        }
        if (rc == 0) {
            lines_ = want;
        } else if (deviceGone(errno)) {
            lost_ = true;
        }
    }

    uint8_t readStatus() override {
        if (fd_ < 0 || lost_) return kWire0Status | kWire1Status;
        int lines = 0;
        if (ioctl(fd_, TIOCMGET, &lines) != 0) {
            if (deviceGone(errno)) lost_ = true;
            return kWire0Status | kWire1Status;
        }
        return static_cast<uint8_t>(((lines & TIOCM_CTS) ? kWire0Status : 0) |
                                    ((lines & TIOCM_DSR) ? kWire1Status : 0));
    }

    // Whatever the port was found with, the wires are left released.
    uint8_t dataAtClose(uint8_t /*found*/) override { return 3; }

    bool lost() override { return lost_; }

    // An adapter pulled out (and perhaps plugged in again under the same
    // name) leaves this descriptor dead: one modem-line call tells.
    bool replaced() override {
        if (fd_ < 0 || lost_) return lost_;
        int lines = 0;
        if (ioctl(fd_, TIOCMGET, &lines) != 0 && deviceGone(errno)) lost_ = true;
        return lost_;
    }

    void close() override {
        if (fd_ < 0) return;
        if (!lost_) {
            int both = kWireLines;
            ioctl(fd_, TIOCMBIS, &both);
            ioctl(fd_, TIOCNXCL);
        }
        ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
    int others_;
    int lines_ = 0;
    uint8_t data_ = 3;
    bool lost_ = false;
};

// What a failed call on the port means. ENOTTY (and EINVAL, which some
// drivers give for a modem-line request they do not know) is a file that is
// no serial port; EBUSY a port another program holds exclusively; EIO at
// open a port whose hardware is absent.
PortFailure serialFailure(const std::string& path, int err) {
    PortFailure failure;
    switch (err) {
        case ENOTTY:
        case EINVAL:
        case EISDIR:
        case EOPNOTSUPP:
            failure.path = path;
            failure.fault = PortFault::kNotSerialPort;
            break;
        case EBUSY:
            failure.path = path;
            failure.fault = PortFault::kHeld;
            break;
        case EIO:
            failure.path = path;
            failure.fault = PortFault::kNoSuchDevice;
            break;
        default:
            failure = failureFromErrno(path, false, err);
            break;
    }
    failure.serial = true;
    return failure;
}

// Raw bytes, the carrier ignored, no flow control driving RTS, and no
// hang-up on close: a last close that dropped DTR and RTS would pull both
// wires. A speed of 0 would hang up too.
bool makeRaw(int fd) {
    termios modes{};
    if (tcgetattr(fd, &modes) != 0) return false;
    cfmakeraw(&modes);
    modes.c_cflag |= CLOCAL | CREAD;
    modes.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CRTSCTS);
    if (cfgetospeed(&modes) == B0) {
        cfsetospeed(&modes, B9600);
        cfsetispeed(&modes, B9600);
    }
    return tcsetattr(fd, TCSANOW, &modes) == 0;
}

}  // namespace

std::unique_ptr<PortBackend> openSerialPort(const std::string& devicePath, PortFailure* failure) {
    auto fail = [&](int err, int fd) -> std::unique_ptr<PortBackend> {
        if (failure != nullptr) *failure = serialFailure(devicePath, err);
        if (fd >= 0) ::close(fd);
        return nullptr;
    };
    // Without O_NONBLOCK the open of a port whose carrier line is not
    // asserted (the cable has none) would wait for it for ever.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno, -1);
    // A file that is no serial port (a terminal, /dev/null, a regular file)
    // refuses the modem-line request; it is asked first, so that nothing of
    // such a file is changed.
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0) return fail(errno, fd);
    if (ioctl(fd, TIOCEXCL) != 0) return fail(errno, fd);
    if (!makeRaw(fd)) {
        const int err = errno;
        ioctl(fd, TIOCNXCL);
        return fail(err, fd);
    }
    return std::make_unique<SerialPort>(fd, lines);
}

}  // namespace korvex::platform
