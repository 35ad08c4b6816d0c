// parport_fuse: a parallel port in user space, for testing the ppdev path
// without hardware. A FUSE filesystem with one file, parport0, that answers
// the ppdev requests as the kernel's driver does, and puts the port's two
// link wires on a virtual cable file, whose other end a simulated calculator
// drives.
//
//   parport_fuse --cable PATH [--data-log FILE] [--initial-data N]
//                [--refuse-requests] [--deny-open] MOUNTPOINT
//
// What the file answers (every other request: ENOTTY):
//   PPCLAIM    waits while another opener holds the port; EINVAL when this
//              opener holds it already; EINTR when the caller is interrupted
//              while it waits
//   PPRELEASE  EINVAL unless this opener holds the port
//   PPRDATA    the data register as last written (EINVAL unless claimed)
//   PPWDATA    sets the data register; bits 0 and 1 drive wires 0 and 1
//   PPRSTATUS  wire 0 on bit 5 and wire 1 on bit 4 (set while high); the
//              other bits float, reading all set and all clear in turn
// Closing a file that holds the port lets go of it. The data register keeps
// its value across claims, as a real port's latch does.
//
// --refuse-requests answers every request with ENOTTY (a file that is no
// parallel port); --deny-open refuses every open with EACCES. --data-log
// appends a line per claim ("claim"), write ("w N") and release
// ("release"). --initial-data sets the data register found at start
// (default 255).
//
// The cable side is tools/cable_end.h's, shared with the emulated serial
// port: a read through this file takes far longer than an inb() on a real
// port, so a release between two of the program's readings is reported once
// there.

#define FUSE_USE_VERSION 35

#include <fcntl.h>
#include <fuse.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tools/cable_end.h"

namespace {

constexpr char kFileName[] = "parport0";
using namespace cable_end;

constexpr uint8_t kWire0High = 0x20;
constexpr uint8_t kWire1High = 0x10;
constexpr uint8_t kFloating = 0xCF;  // every status bit but the two wires

struct Options {
    std::string cable;
    std::string dataLog;
    uint8_t initialData = 0xFF;
    bool refuse = false;
    bool denyOpen = false;
};

Options g_options;

// The calculator's side of the file as this end sees it.
class Cable {
  public:
    bool open(const std::string& path, std::string& error) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        switch (prepareCable(fd)) {
            case Prepared::Ready:
                break;
            case Prepared::NoStat:
                error = path + ": " + std::strerror(errno);
                ::close(fd);
                return false;
            case Prepared::NotWritten:
                error = path + ": cannot be written";
                ::close(fd);
                return false;
            case Prepared::NotACable:
                error = path + ": not a cable file";
                ::close(fd);
                return false;
        }
        void* map = mmap(nullptr, kCableSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (map == MAP_FAILED) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        map_ = static_cast<uint8_t*>(map);
        ownCount_ = load32(map_, kPcCount);
        return true;
    }

    void writePc(uint8_t value) {
        std::atomic_ref<uint8_t>(map_[kPcByte]).store(value);
        ++ownCount_;
        store32(map_, kPcCount, ownCount_);
    }

    // The calculator's release bits and its count, from a steady reading.
    uint8_t readCalc(uint32_t& count) const { return cable_end::readCalc(map_, count); }

  private:
    uint8_t* map_ = nullptr;
    uint32_t ownCount_ = 0;
};

// The port: who holds it, its data register, the floating bits' phase and
// the calculator's wires as last reported.
struct Port {
    std::mutex mutex;
    Cable cable;
    uint64_t holder = 0;  // the opener holding the port, 0 for none
    uint64_t nextOpener = 1;
    uint8_t data = 0xFF;
    bool floatHigh = false;
    CalcWires calc;
    FILE* log = nullptr;
};

Port g_port;

void logLine(const char* format, unsigned value = 0) {
    if (g_port.log == nullptr) return;
    std::fprintf(g_port.log, format, value);
    std::fputc('\n', g_port.log);
    std::fflush(g_port.log);
}

// The calculator's release bits for this reading, a release between two
// readings included (see tools/cable_end.h). Under the port's lock.
uint8_t calculatorWires() {
    uint32_t count = 0;
    const uint8_t bits = g_port.cable.readCalc(count);
    return g_port.calc.report(bits, count);
}

uint8_t statusRegister() {
    const uint8_t wires = calculatorWires() & g_port.data & 3;
    g_port.floatHigh = !g_port.floatHigh;
    return static_cast<uint8_t>(((wires & 1) ? kWire0High : 0) | ((wires & 2) ? kWire1High : 0) |
                                (g_port.floatHigh ? kFloating : 0));
}

int claim(uint64_t opener) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(g_port.mutex);
            if (g_port.holder == opener) return -EINVAL;
            if (g_port.holder == 0) {
                g_port.holder = opener;
                // The latch starts from the wires as they are now.
                uint32_t count = 0;
                g_port.calc.reported = g_port.cable.readCalc(count);
                g_port.calc.since = count;
                logLine("claim");
                return 0;
            }
        }
        if (fuse_interrupted()) return -EINTR;
        const timespec pause{0, 2000000};
        nanosleep(&pause, nullptr);
    }
}

int portRequest(uint64_t opener, unsigned int cmd, void* data) {
    if (cmd == PPCLAIM) return claim(opener);
    std::lock_guard<std::mutex> lock(g_port.mutex);
    if (cmd != PPRELEASE && cmd != PPRDATA && cmd != PPWDATA && cmd != PPRSTATUS) return -ENOTTY;
    // Every register request wants the port claimed first.
    if (g_port.holder != opener) return -EINVAL;
    auto* byte = static_cast<uint8_t*>(data);
    switch (cmd) {
        case PPRELEASE:
            g_port.holder = 0;
            logLine("release");
            return 0;
        case PPRDATA:
            *byte = g_port.data;
            return 0;
        case PPWDATA:
            g_port.data = *byte;
            g_port.cable.writePc(*byte);
            logLine("w %u", *byte);
            return 0;
        default:
            *byte = statusRegister();
            return 0;
    }
}

bool isPortFile(const char* path) {
    return path[0] == '/' && std::strcmp(path + 1, kFileName) == 0;
}

int fsGetattr(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    st->st_uid = getuid();
    st->st_gid = getgid();
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (!isPortFile(path)) return -ENOENT;
    st->st_mode = S_IFREG | 0666;
    st->st_nlink = 1;
    return 0;
}

int fsReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, kFileName, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int fsOpen(const char* path, fuse_file_info* fi) {
    if (!isPortFile(path)) return -ENOENT;
    if (g_options.denyOpen) return -EACCES;
    std::lock_guard<std::mutex> lock(g_port.mutex);
    fi->fh = g_port.nextOpener++;
    fi->direct_io = 1;
    fi->nonseekable = 1;
    return 0;
}

int fsRelease(const char*, fuse_file_info* fi) {
    std::lock_guard<std::mutex> lock(g_port.mutex);
    if (g_port.holder == fi->fh) {
        g_port.holder = 0;
        logLine("release");
    }
    return 0;
}

int fsRead(const char*, char*, size_t, off_t, fuse_file_info*) {
    return 0;
}

int fsWrite(const char*, const char*, size_t, off_t, fuse_file_info*) {
    return -EINVAL;
}

int fsIoctl(const char* path, unsigned int cmd, void*, fuse_file_info* fi, unsigned int flags,
            void* data) {
    if (!isPortFile(path) || (flags & FUSE_IOCTL_COMPAT) != 0) return -ENOTTY;
    if (g_options.refuse) return -ENOTTY;
    return portRequest(fi->fh, cmd, data);
}

// An interrupted caller's request is told so (fuse_interrupted), which a
// claim that waits needs.
void* fsInit(fuse_conn_info*, fuse_config* config) {
    config->intr = 1;
    config->direct_io = 1;
    return nullptr;
}

int usage(const char* message) {
    if (message != nullptr) std::fprintf(stderr, "parport_fuse: %s\n", message);
    std::fputs(
        "usage: parport_fuse --cable PATH [--data-log FILE] [--initial-data N]\n"
        "                    [--refuse-requests] [--deny-open] MOUNTPOINT\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mountPoint;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--cable") {
            const char* v = value();
            if (v == nullptr) return usage("--cable takes a path");
            g_options.cable = v;
        } else if (arg == "--data-log") {
            const char* v = value();
            if (v == nullptr) return usage("--data-log takes a path");
            g_options.dataLog = v;
        } else if (arg == "--initial-data") {
            const char* v = value();
            if (v == nullptr) return usage("--initial-data takes 0 to 255");
            g_options.initialData = static_cast<uint8_t>(std::strtoul(v, nullptr, 0));
        } else if (arg == "--refuse-requests") {
            g_options.refuse = true;
        } else if (arg == "--deny-open") {
            g_options.denyOpen = true;
        } else if (arg == "--help") {
            usage(nullptr);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else if (mountPoint.empty()) {
            mountPoint = arg;
        } else {
            return usage("one mount point");
        }
    }
    if (mountPoint.empty()) return usage("no mount point");
    if (g_options.cable.empty() && !g_options.refuse) return usage("no cable file");

    if (!g_options.cable.empty()) {
        std::string error;
        if (!g_port.cable.open(g_options.cable, error)) {
            std::fprintf(stderr, "parport_fuse: %s\n", error.c_str());
            return 1;
        }
    }
    g_port.data = g_options.initialData;
    if (!g_options.dataLog.empty()) {
        g_port.log = std::fopen(g_options.dataLog.c_str(), "a");
        if (g_port.log == nullptr) {
            std::fprintf(stderr, "parport_fuse: %s: %s\n", g_options.dataLog.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    // The signal that tells a worker its caller was interrupted ends a
    // claim's pause, and nothing else.
    struct sigaction quiet {};
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGUSR1, &quiet, nullptr);

    fuse_operations ops{};
    ops.getattr = fsGetattr;
    ops.readdir = fsReaddir;
    ops.open = fsOpen;
    ops.release = fsRelease;
    ops.read = fsRead;
    ops.write = fsWrite;
    ops.ioctl = fsIoctl;
    ops.init = fsInit;

    std::vector<std::string> fuseArgs = {argv[0], "-f", "-o",
                                         "fsname=parport_fuse,max_idle_threads=8", mountPoint};
    std::vector<char*> fuseArgv;
    for (auto& a : fuseArgs) fuseArgv.push_back(a.data());
    return fuse_main(static_cast<int>(fuseArgv.size()), fuseArgv.data(), &ops, nullptr);
}
