// emulated_serial: a serial port for testing the serial-port backend without
// hardware. A library loaded before the C library (LD_PRELOAD) into the
// program under test, which is itself unchanged: an open of one chosen path
// gives the slave side of a fresh pseudo-terminal (so every termios call
// works on it), and the modem-line requests on that descriptor are answered
// from a virtual cable file's wires, optionally after a delay per call, as a
// USB serial adapter takes about a millisecond for each.
//
// Set in the environment (read at each open of the path, so that a process
// may change them between opens):
//   EMULATED_SERIAL_PATH   the path that opens as the emulated port. It must
//                          exist: it is opened first as itself (so a missing
//                          file or one the user may not open fails as a
//                          device would), and stands for the device in the
//                          exclusive-use lock.
//   EMULATED_SERIAL_CABLE  the cable file (made a fresh cable when missing or
//                          empty)
//   EMULATED_SERIAL_DELAY_US  microseconds each modem-line call takes
//                          (default 0)
//   EMULATED_SERIAL_OPEN_LINES  the wires' control lines that opening leaves
//                          asserted, as a data register value 0-3 (default
//                          3: the system asserts DTR and RTS at open)
//   EMULATED_SERIAL_LOG    a file each open, change of the control lines,
//                          exclusive-use request and close is appended to
//
// The wiring: DTR drives wire 0 and RTS wire 1 (asserted releases the wire,
// cleared pulls it); CTS reads wire 0 and DSR wire 1 (set while high). A
// wire is high when neither end pulls it.
//
// What the descriptor answers as a serial port's driver does:
//   TIOCMGET          the output lines as set and CTS, DSR from the wires
//   TIOCMBIS, TIOCMBIC, TIOCMSET   change DTR and RTS (and OUT1, OUT2, LOOP,
//                     which drive nothing here)
//   TIOCEXCL, TIOCNXCL  exclusive use: while one opener has asked for it,
//                     every other open of the path fails with EBUSY (as a
//                     device does for a user without CAP_SYS_ADMIN; here for
//                     every user, root included)
//   close             the last close of a port whose termios has HUPCL set
//                     drops DTR and RTS, so both wires are pulled
// Every other request goes to the pseudo-terminal.
//
// The log's lines: "open N", "bis N", "bic N", "set N" and "close N" with N
// the wires' control lines after the call as a data register value (bit 0
// DTR, bit 1 RTS), "excl" and "nxcl".
//
// The cable side is tools/cable_end.h's, shared with the parport's FUSE
// file: a modem-line read here may come a millisecond after the last, long
// enough for the calculator to release a wire and pull one again in
// between, and such a release is reported once there.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tools/cable_end.h"

namespace {

using namespace cable_end;

constexpr int kWireLines = TIOCM_DTR | TIOCM_RTS;
// The other output lines of the modem-control word (Linux's values, which the
// C library's headers leave out): they drive none of the wires.
constexpr int kOut1 = 0x2000;
constexpr int kOut2 = 0x4000;
constexpr int kLoop = 0x8000;
constexpr int kOutputLines = kWireLines | kOut1 | kOut2 | kLoop;

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using IoctlFn = int (*)(int, unsigned long, ...);
using CloseFn = int (*)(int);

template <class Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

int realOpen(const char* path, int flags, mode_t mode) {
    static const OpenFn fn = next<OpenFn>("open");
    return fn(path, flags, mode);
}

int realIoctl(int fd, unsigned long request, void* argument) {
    static const IoctlFn fn = next<IoctlFn>("ioctl");
    return fn(fd, request, argument);
}

int realClose(int fd) {
    static const CloseFn fn = next<CloseFn>("close");
    return fn(fd);
}

// The cable file mapped, made a fresh cable when empty; null when it cannot
// be had or is not a cable.
uint8_t* mapCable(const char* path) {
    const int fd = realOpen(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    flock(fd, LOCK_EX);
    const bool ok = prepareCable(fd) == Prepared::Ready;
    flock(fd, LOCK_UN);
    void* map =
        ok ? mmap(nullptr, kCableSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    realClose(fd);
    return map == MAP_FAILED ? nullptr : static_cast<uint8_t*>(map);
}

// One open of the emulated port.
struct Port {
    int fd = -1;      // the slave side handed to the program
    int master = -1;  // kept open for as long as the slave is
    int device = -1;  // the chosen path itself, for the exclusive-use lock
    uint8_t* cable = nullptr;
    int lines = 0;  // the output lines as set
    long delayNanos = 0;
    FILE* log = nullptr;
    uint32_t ownCount = 0;
    CalcWires calc;
};

constexpr int kMaxPorts = 8;
// The library lives inside a program it knows nothing of: its table of
// open ports is its own state, reached from the interposed calls.
Port g_ports[kMaxPorts];
// Recursive: a C library call made under it may come back through an
// interposed call.
std::recursive_mutex g_mutex;

Port* portFor(int fd) {
    if (fd < 0) return nullptr;
    for (auto& port : g_ports) {
        if (port.fd == fd) return &port;
    }
    return nullptr;
}

uint8_t wireData(int lines) {
    return static_cast<uint8_t>(((lines & TIOCM_DTR) ? 1 : 0) | ((lines & TIOCM_RTS) ? 2 : 0));
}

void logLine(Port& port, const char* what, int value = -1) {
    if (port.log == nullptr) return;
    if (value < 0) {
        std::fprintf(port.log, "%s\n", what);
    } else {
        std::fprintf(port.log, "%s %d\n", what, value);
    }
    std::fflush(port.log);
}

void pause(const Port& port) {
    if (port.delayNanos <= 0) return;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += port.delayNanos;
    until.tv_sec += until.tv_nsec / 1000000000L;
    until.tv_nsec %= 1000000000L;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The output lines reach the cable: the PC end's byte, then its count.
void drive(Port& port) {
    std::atomic_ref<uint8_t>(port.cable[kPcByte]).store(wireData(port.lines));
    ++port.ownCount;
    store32(port.cable, kPcCount, port.ownCount);
}

// The calculator's release bits for this reading, a release between two
// readings included (see tools/cable_end.h).
uint8_t calculatorWires(Port& port) {
    uint32_t count = 0;
    const uint8_t bits = readCalc(port.cable, count);
    return port.calc.report(bits, count);
}

int modemRequest(Port& port, unsigned long request, void* argument) {
    if (argument == nullptr) {
        errno = EFAULT;
        return -1;
    }
    int& value = *static_cast<int*>(argument);
    pause(port);
    if (request == TIOCMGET) {
        const uint8_t wires = calculatorWires(port) & wireData(port.lines);
        value = port.lines | ((wires & 1) ? TIOCM_CTS : 0) | ((wires & 2) ? TIOCM_DSR : 0);
        return 0;
    }
    const char* what = "set";
    if (request == TIOCMBIS) {
        port.lines |= value & kOutputLines;
        what = "bis";
    } else if (request == TIOCMBIC) {
        port.lines &= ~(value & kOutputLines);
        what = "bic";
    } else {
        port.lines = value & kOutputLines;
    }
    drive(port);
    logLine(port, what, wireData(port.lines));
    return 0;
}

void forget(Port& port) {
    if (port.master >= 0) realClose(port.master);
    if (port.device >= 0) realClose(port.device);
    if (port.cable != nullptr) munmap(port.cable, kCableSize);
    if (port.log != nullptr) std::fclose(port.log);
    port = Port{};
}

bool isChosen(const char* path) {
    const char* chosen = std::getenv("EMULATED_SERIAL_PATH");
    return path != nullptr && chosen != nullptr && *chosen != '\0' &&
           std::strcmp(path, chosen) == 0;
}

// Opens the emulated port: -1 with errno as a device's open would set it.
int openEmulated(const char* path, int flags) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Port* port = nullptr;
    for (auto& p : g_ports) {
        if (p.fd < 0) {
            port = &p;
            break;
        }
    }
    if (port == nullptr) {
        errno = EMFILE;
        return -1;
    }
    const int device = realOpen(path, (flags & O_ACCMODE) | O_CLOEXEC, 0);
    if (device < 0) return -1;
    // Another opener holding the port exclusively holds the lock.
    if (flock(device, LOCK_SH | LOCK_NB) != 0) {
        realClose(device);
        errno = EBUSY;
        return -1;
    }
    flock(device, LOCK_UN);
    const char* cablePath = std::getenv("EMULATED_SERIAL_CABLE");
    uint8_t* cable = cablePath != nullptr ? mapCable(cablePath) : nullptr;
    if (cable == nullptr) {
        realClose(device);
        errno = EIO;
        return -1;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave[64] = {};
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, slave, sizeof slave) != 0) {
        const int err = errno;
        if (master >= 0) realClose(master);
        realClose(device);
        munmap(cable, kCableSize);
        errno = err;
        return -1;
    }
    const int fd = realOpen(slave, flags | O_NOCTTY, 0);
    if (fd < 0) {
        const int err = errno;
        realClose(master);
        realClose(device);
        munmap(cable, kCableSize);
        errno = err;
        return -1;
    }
    // A serial port's driver starts with HUPCL set (a pseudo-terminal's does
    // not): a program that keeps it has both wires pulled at its last close.
    termios modes{};
    if (tcgetattr(fd, &modes) == 0) {
        modes.c_cflag |= HUPCL;
        tcsetattr(fd, TCSANOW, &modes);
    }
    port->fd = fd;
    port->master = master;
    port->device = device;
    port->cable = cable;
    const char* delay = std::getenv("EMULATED_SERIAL_DELAY_US");
    port->delayNanos = delay != nullptr ? std::atol(delay) * 1000L : 0;
    const char* openLines = std::getenv("EMULATED_SERIAL_OPEN_LINES");
    const long found = openLines != nullptr && *openLines != '\0' ? std::atol(openLines) : 3;
    port->lines = ((found & 1) ? TIOCM_DTR : 0) | ((found & 2) ? TIOCM_RTS : 0);
    const char* logPath = std::getenv("EMULATED_SERIAL_LOG");
    if (logPath != nullptr && *logPath != '\0') port->log = std::fopen(logPath, "ae");
    port->ownCount = load32(cable, kPcCount);
    port->calc.reported = std::atomic_ref<uint8_t>(cable[kCalcByte]).load() & 3;
    port->calc.since = load32(cable, kCalcCount);
    drive(*port);
    logLine(*port, "open", wireData(port->lines));
    return fd;
}

int openAny(const char* path, int flags, mode_t mode) {
    if (isChosen(path)) return openEmulated(path, flags);
    return realOpen(path, flags, mode);
}

mode_t modeArgument(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int openatAny(int dirfd, const char* path, int flags, mode_t mode) {
    if (path != nullptr && (path[0] == '/' || dirfd == AT_FDCWD) && isChosen(path)) {
        return openEmulated(path, flags);
    }
    static const OpenatFn fn = next<OpenatFn>("openat");
    return fn(dirfd, path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openAny(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openAny(path, flags, mode);
}

int __open_2(const char* path, int flags) {
    return openAny(path, flags, 0);
}

int __open64_2(const char* path, int flags) {
    return openAny(path, flags, 0);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openatAny(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openatAny(dirfd, path, flags, mode);
}

int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Port* port = portFor(fd);
    if (port == nullptr) return realIoctl(fd, request, argument);
    switch (request) {
        case TIOCMGET:
        case TIOCMBIS:
        case TIOCMBIC:
        case TIOCMSET:
            return modemRequest(*port, request, argument);
        case TIOCEXCL:
            flock(port->device, LOCK_EX | LOCK_NB);
            logLine(*port, "excl");
            return realIoctl(fd, request, argument);
        case TIOCNXCL:
            flock(port->device, LOCK_UN);
            logLine(*port, "nxcl");
            return realIoctl(fd, request, argument);
        default:
            return realIoctl(fd, request, argument);
    }
}

int close(int fd) {
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        Port* port = portFor(fd);
        if (port != nullptr) {
            termios modes{};
            if (tcgetattr(fd, &modes) == 0 && (modes.c_cflag & HUPCL) != 0) {
                port->lines &= ~kWireLines;
                drive(*port);
            }
            logLine(*port, "close", wireData(port->lines));
            forget(*port);
        }
    }
    return realClose(fd);
}

}  // extern "C"
