// Figures of the line driver on a virtual cable with the simulated calculator
// at the other end:
//   - sendBytes throughput, as a ratio to the limit the pauses alone set
//     (8 bits x 20 clocks per byte, about 7457 bytes per second);
//   - the same ratio for the median byte of a run of single sendByte calls,
//     and the share of that run's time lost in bytes that took more than
//     twice the median: what the handshake itself costs, apart from the time
//     either end spent off the processor;
//   - the CPU that waitForPeer takes while the calculator keeps silent;
//   - the CPU that a handshake wait takes at either end while the other end
//     keeps silent, until the 33-tick time-out;
//   - sendBytes throughput through the parport device path, on parport_fuse
//     (the parallel port in user space, built beside this program when
//     libfuse3 is there) with the same cable behind it, beside the cable's
//     own figure. Every register access is then a round trip through FUSE,
//     so it is far slower by nature; the figure tells how far;
//   - sendBytes throughput through a serial port's modem lines, on the
//     emulated serial port (a library this program loads before the C
//     library by starting itself again with it, built beside it) with the
//     same cable behind it, with modem-line calls that take no time and
//     with calls of 1 ms each, as on a USB serial adapter.
// Options: --bytes N (default 40000), --wait-seconds S (default 2),
// --parport-bytes N (default 2000), --parport-fuse PATH (default: beside
// this program), --serial-bytes N (default 2000 at no delay, a tenth of it
// at 1 ms a call), --emulated-serial PATH (default: beside this program).

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "platform/port/port_map.h"
#include "sim/calc_wire.h"
#include "tests/support/emulated_port.h"
#include "tests/support/emulated_serial.h"
#include "tests/support/port_targets.h"

namespace {

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The directory this program was started from.
std::string ownDirectory() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    long bytes = 40000;
    double waitSeconds = 2.0;
    long parportBytes = 2000;
    std::string parportTool = ownDirectory() + "/parport_fuse";
    long serialBytes = 2000;
    std::string serialLibrary = ownDirectory() + "/libemulated_serial.so";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--emulated-serial") == 0) serialLibrary = argv[i + 1];
    }
    // Before anything else: the library must come before the C library.
    const bool serialLoaded = korvex::testing::preloadEmulatedSerial(serialLibrary);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--serial-bytes") == 0) serialBytes = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--bytes") == 0) bytes = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--wait-seconds") == 0) waitSeconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--parport-bytes") == 0) parportBytes = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--parport-fuse") == 0) parportTool = argv[i + 1];
    }
    if (bytes < 1 || bytes > 65535) bytes = 40000;
    if (parportBytes < 1 || parportBytes > 65535) parportBytes = 2000;
    if (serialBytes < 10 || serialBytes > 65535) serialBytes = 2000;

    char path[] = "/tmp/korvex-bench-cable-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    korvex::testing::setPortTarget(1, std::string("cable:") + path);
    korvex::link::Line line;
    if (line.open(1) != korvex::link::status::kDone) return 1;
    zq47::CalcWire calc;
    if (!calc.attach(path)) return 1;

    // Throughput.
    std::vector<uint8_t> block(static_cast<size_t>(bytes));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
    auto receiver = std::async(std::launch::async, [&] {
        std::vector<uint8_t> got(block.size());
        int r = calc.receiveBytes(got.data(), got.size());
        return r == 0 && got == block;
    });
    const auto start = std::chrono::steady_clock::now();
    const korvex::link::LinkStatus sent =
        line.sendBytes(block.data(), static_cast<uint16_t>(bytes));
    const double seconds = since(start);
    const bool intact = receiver.get();
    const double limit = 1193182.0 / 160.0;
    const double rate = static_cast<double>(bytes) / seconds;
    std::printf("sendBytes: %ld bytes in %.3f s, %.0f bytes/s, %s\n", bytes, seconds, rate,
                sent == korvex::link::status::kDone && intact ? "all received" : "FAILED");
    std::printf("throughput ratio to the pause limit (%.0f bytes/s): %.3f\n", limit, rate / limit);

    // Byte by byte.
    const size_t single = block.size() / 4;
    auto singleReceiver = std::async(std::launch::async, [&] {
        std::vector<uint8_t> got(single);
        int r = calc.receiveBytes(got.data(), got.size());
        return r == 0 && std::equal(got.begin(), got.end(), block.begin());
    });
    std::vector<double> byteSeconds(single);
    bool singleSent = true;
    auto last = std::chrono::steady_clock::now();
    const auto singleStart = last;
    for (size_t i = 0; i < single; ++i) {
        singleSent = line.sendByte(block[i]) == korvex::link::status::kDone && singleSent;
        const auto now = std::chrono::steady_clock::now();
        byteSeconds[i] = std::chrono::duration<double>(now - last).count();
        last = now;
    }
    const double singleTotal = std::chrono::duration<double>(last - singleStart).count();
    const bool singleIntact = singleReceiver.get();
    std::vector<double> sorted = byteSeconds;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(single / 2), sorted.end());
    const double median = sorted[single / 2];
    double lost = 0;
    for (double t : byteSeconds) {
        if (t > 2 * median) lost += t - median;
    }
    std::printf(
        "sendByte: median byte at %.3f of the pause limit, %.1f%% of the time lost in "
        "slow bytes, %s\n",
        1.0 / (median * limit), 100.0 * lost / singleTotal,
        singleSent && singleIntact ? "all received" : "FAILED");

    // waitForPeer while the calculator keeps silent, then pulls a wire.
    auto speaker = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(waitSeconds));
        const uint8_t b = 0x55;
        return calc.sendBytes(&b, 1);
    });
    const double cpuBefore = threadCpuSeconds();
    const auto waitStart = std::chrono::steady_clock::now();
    const korvex::link::LinkStatus peer = line.waitForPeer();
    const double waited = since(waitStart);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const int16_t got = line.receiveByte();
    speaker.get();
    std::printf("waitForPeer: %s after %.2f s, CPU %.3f s = %.2f%% of a core\n",
                peer == korvex::link::status::kDone && got == 0x55 ? "returned" : "FAILED", waited,
                cpu, 100.0 * cpu / waited);

    // A handshake wait for a silent peer, at the program's end and at the
    // calculator's, each until its time-out (-1).
    auto silentWait = [](const char* what, auto wait) {
        const double cpuAtStart = threadCpuSeconds();
        const auto began = std::chrono::steady_clock::now();
        const int r = wait();
        const double took = since(began);
        const double used = threadCpuSeconds() - cpuAtStart;
        std::printf("%s: %s after %.2f s, CPU %.3f s = %.2f%% of a core\n", what,
                    r == -1 ? "timed out" : "FAILED", took, used, 100.0 * used / took);
    };
    silentWait("program's wait for a silent calculator",
               [&line] { return static_cast<int>(line.receiveByte()); });
    silentWait("calculator's wait for a silent program", [&calc] { return calc.receiveByte(); });

    line.close();

    // The same cable behind the parport device path.
    std::string parportFigure = "not measured";
    {
        korvex::testing::EmulatedPort port(parportTool, {"--cable", path});
        if (!port.whyNot().empty()) {
            std::printf("sendBytes through the parport device: not measured (%s)\n",
                        port.whyNot().c_str());
        } else {
            korvex::testing::setPortTarget(1, port.device());
            if (line.open(1) != korvex::link::status::kDone) {
                std::printf("sendBytes through the parport device: FAILED to open %s\n",
                            port.device().c_str());
            } else {
                const size_t n = static_cast<size_t>(parportBytes);
                auto portReceiver = std::async(std::launch::async, [&] {
                    std::vector<uint8_t> taken(n);
                    int r = calc.receiveBytes(taken.data(), taken.size());
                    return r == 0 && std::equal(taken.begin(), taken.end(), block.begin());
                });
                const auto portStart = std::chrono::steady_clock::now();
                const korvex::link::LinkStatus portSent =
                    line.sendBytes(block.data(), static_cast<uint16_t>(parportBytes));
                const double portSeconds = since(portStart);
                const bool portIntact = portReceiver.get();
                const double portRate = static_cast<double>(parportBytes) / portSeconds;
                parportFigure = std::to_string(static_cast<long>(portRate)) + " bytes/s";
                std::printf(
                    "sendBytes through the parport device: %ld bytes in %.3f s, %.0f bytes/s "
                    "(the cable's: %.0f bytes/s, %.1f times as fast), %s\n",
                    parportBytes, portSeconds, portRate, rate, rate / portRate,
                    portSent == korvex::link::status::kDone && portIntact ? "all received"
                                                                          : "FAILED");
                line.close();
            }
        }
    }

    // The same cable behind a serial port's modem lines.
    for (const long delay : {0L, 1000L}) {
        const long n = delay == 0 ? serialBytes : serialBytes / 10;
        char what[96];
        std::snprintf(what, sizeof what, "sendBytes through the serial port at %ld us a call",
                      delay);
        if (!serialLoaded) {
            std::printf("%s: not measured (the emulated serial port was not built)\n", what);
            continue;
        }
        korvex::testing::EmulatedSerial serial(path, delay);
        korvex::testing::setPortTarget(1, serial.target());
        if (!serial.whyNot().empty() || line.open(1) != korvex::link::status::kDone) {
            std::printf("%s: FAILED to open %s %s\n", what, serial.device().c_str(),
                        serial.whyNot().c_str());
            continue;
        }
        auto serialReceiver = std::async(std::launch::async, [&] {
            std::vector<uint8_t> taken(static_cast<size_t>(n));
            int r = calc.receiveBytes(taken.data(), taken.size());
            return r == 0 && std::equal(taken.begin(), taken.end(), block.begin());
        });
        const auto serialStart = std::chrono::steady_clock::now();
        const korvex::link::LinkStatus serialSent =
            line.sendBytes(block.data(), static_cast<uint16_t>(n));
        const double serialSeconds = since(serialStart);
        const bool serialIntact = serialReceiver.get();
        const double serialRate = static_cast<double>(n) / serialSeconds;
        std::printf(
            "%s: %ld bytes in %.3f s, %.0f bytes/s (the cable's: %.0f bytes/s, %.1f times as "
            "fast; the parport device's: %s), %s\n",
            what, n, serialSeconds, serialRate, rate, rate / serialRate, parportFigure.c_str(),
            serialSent == korvex::link::status::kDone && serialIntact ? "all received" : "FAILED");
        line.close();
    }

    calc.detach();
    unlink(path);
    return 0;
}
