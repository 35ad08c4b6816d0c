// The link under load: one busy loop a core (child processes spinning at
// the default priority, in this process's own scheduling group) while the
// program's line driver sends a block over a virtual cable, measured in the
// same run against plain ends written here from the cable's layout:
//   - the program's send to a fast calculator end (an end that only spins
//     and never sleeps or yields), against a sender that only spins, to a
//     fast end of its own on a second cable: the program should keep at
//     least the spinner's pace;
//   - the program's send to the simulated calculator (sim/), against the
//     same send to the fast end, each taken against the spinner that ran
//     beside it: the simulated calculator should not be the slow end (at
//     least 0.8 of it).
// The spinner does not send a block of its own that starts and ends apart
// from the program's: it sends without a break from before the program's
// send begins until after it ends, and its rate is the bytes its end took
// between the program's first and last byte. Both rates cover the same
// stretch of time with the same machine around them, and neither pair gets
// the machine to itself at the end.
// Each figure is given as the median and the quartiles of interleaved runs,
// with the load average before and after. Options: --bytes N (default 4000),
// --runs N (default 9), --busy N (default: one a core; 0 for an idle
// machine), --each (print every run's figures too).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "platform/port/port_map.h"
#include "sim/calc_wire.h"
#include "tests/support/cable_view.h"
#include "tests/support/port_targets.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kClockRate = 1193182.0;
constexpr double kPauseLimit = kClockRate / 160.0;  // 8 bits x 20 clocks a byte

// A spin until the time in clocks has passed.
void spinClocks(double clocks) {
    const auto end = Clock::now() + std::chrono::duration<double>(clocks / kClockRate);
    while (Clock::now() < end) {
    }
}

// Spins until ok(); false after two seconds, or at once when stop is set.
template <class Ok>
bool spinUntil(Ok ok, const std::atomic<bool>& stop) {
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    while (!ok()) {
        if (stop.load(std::memory_order_relaxed) || Clock::now() > giveUp) return false;
    }
    return true;
}

// The calculator's end, receiving: every wait a bare spin. Each byte is
// checked against the block, sent over and over, and counted in taken as it
// arrives. True when n bytes arrived right (n = 0: until stop is set, and
// every byte before it right).
bool fastEndReceive(korvex::testing::CableView& cable, const std::vector<uint8_t>& block, size_t n,
                    std::atomic<uint64_t>& taken, const std::atomic<bool>& stop) {
    for (size_t k = 0; n == 0 || k < n; ++k) {
        int value = 0;
        for (int i = 0; i < 8; ++i) {
            if (!spinUntil([&] { return (cable.pcData() & 3) != 3; }, stop)) return n == 0;
            const bool one = (cable.pcData() & 3) == 2;  // wire 0 pulled
            cable.setCalc(one ? 1 : 2);
            const uint8_t released = one ? 1 : 2;
            if (!spinUntil([&] { return (cable.pcData() & released) != 0; }, stop)) return n == 0;
            cable.setCalc(3);
            spinClocks(20);
            value |= (one ? 1 : 0) << i;
        }
        if (value != block[k % block.size()]) return false;
        taken.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

// The PC's end, sending the block over and over until stop is set: every
// wait a bare spin. False when the other end stopped answering first.
bool spinnerSend(korvex::testing::CableView& cable, const std::vector<uint8_t>& block,
                 const std::atomic<bool>& stop) {
    spinClocks(90);
    for (size_t k = 0;; ++k) {
        if (stop.load(std::memory_order_relaxed)) return true;
        const uint8_t byte = block[k % block.size()];
        for (int i = 0; i < 8; ++i) {
            const bool one = ((byte >> i) & 1) != 0;
            if (!spinUntil([&] { return (cable.calcData() & 3) == 3; }, stop)) return stop.load();
            cable.setPc(one ? 2 : 1);
            const uint8_t ack = one ? 2 : 1;
            if (!spinUntil([&] { return (cable.calcData() & ack) == 0; }, stop)) return stop.load();
            cable.setPc(3);
            const auto pauseEnd = Clock::now() + std::chrono::duration<double>(20 / kClockRate);
            if (!spinUntil([&] { return (cable.calcData() & ack) != 0; }, stop)) return stop.load();
            while (Clock::now() < pauseEnd) {
            }
        }
    }
}

// The spinning sender and its fast end on their own cable, sending from
// start() to stop() without a break.
class SpinnerPair {
  public:
    SpinnerPair(korvex::testing::CableView& cable, const std::vector<uint8_t>& block)
        : cable_(cable), block_(block) {}

    // Starts both ends; returns once the first byte has arrived, so that
    // the stream is under way before anything is measured against it.
    bool start() {
        stop_ = false;
        taken_ = 0;
        end_ = std::async(std::launch::async,
                          [this] { return fastEndReceive(cable_, block_, 0, taken_, stop_); });
        sender_ =
            std::async(std::launch::async, [this] { return spinnerSend(cable_, block_, stop_); });
        const auto giveUp = Clock::now() + std::chrono::seconds(2);
        while (taken_.load() == 0) {
            if (Clock::now() > giveUp) return false;
        }
        return true;
    }
    uint64_t taken() const { return taken_.load(); }
    // True when every byte arrived right and neither end gave up.
    bool stop() {
        stop_ = true;
        const bool sent = sender_.get();
        const bool got = end_.get();
        cable_.setPc(3);
        cable_.setCalc(3);
        return sent && got;
    }

  private:
    korvex::testing::CableView& cable_;
    const std::vector<uint8_t>& block_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> taken_{0};
    std::future<bool> sender_;
    std::future<bool> end_;
};

std::vector<pid_t> startBusyLoops(long n) {
    std::vector<pid_t> loops;
    for (long i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (;;) {
            }
        }
        if (pid > 0) loops.push_back(pid);
    }
    return loops;
}

void stopBusyLoops(const std::vector<pid_t>& loops) {
    for (pid_t pid : loops) kill(pid, SIGKILL);
    for (pid_t pid : loops) waitpid(pid, nullptr, 0);
}

// The one-minute load average, or -1 when it cannot be read.
double loadAverage() {
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

// The median and the quartiles of a figure over the runs.
std::string summary(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        const double pos = q * static_cast<double>(values.size() - 1);
        const auto low = static_cast<size_t>(pos);
        const size_t high = std::min(low + 1, values.size() - 1);
        return values[low] + (pos - static_cast<double>(low)) * (values[high] - values[low]);
    };
    char text[96];
    std::snprintf(text, sizeof text, "median %.2f (quartiles %.2f-%.2f, %.2f-%.2f in all)", at(0.5),
                  at(0.25), at(0.75), values.front(), values.back());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    long bytes = 4000;
    long runs = 9;
    long busy = sysconf(_SC_NPROCESSORS_ONLN);
    bool each = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--each") == 0) each = true;
        if (i + 1 >= argc) continue;
        if (std::strcmp(argv[i], "--bytes") == 0) bytes = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--busy") == 0) busy = std::atol(argv[i + 1]);
    }
    if (bytes < 1 || bytes > 65535) bytes = 4000;
    if (runs < 1) runs = 9;
    if (busy < 0) busy = 0;

    // Two cables: the program's line on LPT1 with its calculator end (the
    // fast end, or the simulated calculator), and beside it the spinning
    // pair on a cable of its own.
    korvex::testing::TempCableFile programFile;
    korvex::testing::TempCableFile spinnerFile;
    for (auto* file : {&programFile, &spinnerFile}) {
        if (file->path().empty() || !file->write(korvex::testing::TempCableFile::image())) return 1;
    }
    korvex::testing::CableView programCable(programFile.path());
    korvex::testing::CableView spinnerCable(spinnerFile.path());
    if (!programCable.ok() || !spinnerCable.ok()) return 1;
    korvex::testing::setPortTarget(1, programFile.target());
    korvex::link::startLinkTimer();
    korvex::link::Line line;
    zq47::CalcWire calc;

    std::vector<uint8_t> block(static_cast<size_t>(bytes));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
    const double n = static_cast<double>(bytes);
    SpinnerPair spinner(spinnerCable, block);

    // One round: the program's send to its end, timed from its start to its
    // last byte, with the spinning pair running all the while; the two rates
    // in bytes a second over that time (0 when something did not arrive).
    // Each end that takes its turn on the program's cable goes on from the
    // write counts the others left in the file: the line and the simulated
    // calculator are opened afresh before each of their runs.
    struct Round {
        double program = 0;
        double spinner = 0;
    };
    auto round = [&](bool toSimulator) {
        Round r;
        if (line.open(1) != korvex::link::status::kDone) return r;
        if (toSimulator && !calc.attach(programFile.path())) return r;
        std::atomic<bool> never{false};
        std::atomic<uint64_t> fastTaken{0};
        auto receiver = std::async(std::launch::async, [&] {
            if (toSimulator) {
                std::vector<uint8_t> got(block.size());
                return calc.receiveBytes(got.data(), got.size()) == 0 && got == block;
            }
            return fastEndReceive(programCable, block, block.size(), fastTaken, never);
        });
        if (!spinner.start()) {
            spinner.stop();
            calc.stop();
            receiver.get();
            calc.clearStop();
            calc.detach();
            line.close();
            return r;
        }
        const auto start = Clock::now();
        const uint64_t spunBefore = spinner.taken();
        const bool sent = line.sendBytes(block.data(), static_cast<uint16_t>(bytes)) ==
                          korvex::link::status::kDone;
        const uint64_t spunAfter = spinner.taken();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const bool spun = spinner.stop();
        const bool got = receiver.get();
        if (sent && got && spun && spunAfter > spunBefore) {
            r.program = n / seconds;
            r.spinner = static_cast<double>(spunAfter - spunBefore) / seconds;
        }
        calc.detach();
        line.close();
        return r;
    };

    const double loadBefore = loadAverage();
    const std::vector<pid_t> loops = startBusyLoops(busy);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<Round> toFast;
    std::vector<Round> toSim;
    for (long run = 0; run < runs; ++run) {
        toFast.push_back(round(false));
        toSim.push_back(round(true));
    }
    stopBusyLoops(loops);
    const double loadAfter = loadAverage();

    bool failed = false;
    for (const auto* rounds : {&toFast, &toSim}) {
        for (const Round& r : *rounds) failed = failed || r.program <= 0 || r.spinner <= 0;
    }
    auto ofEach = [](const std::vector<Round>& rounds, auto figure) {
        std::vector<double> values;
        for (const Round& r : rounds) values.push_back(figure(r));
        return values;
    };
    const auto fastRatio = ofEach(toFast, [](const Round& r) { return r.program / r.spinner; });
    // The simulated calculator's run and the fast end's were not at the same
    // time: each is taken against the spinner that ran beside it.
    std::vector<double> simAgainstFast;
    for (size_t i = 0; i < toSim.size(); ++i) {
        simAgainstFast.push_back(toSim[i].program / toSim[i].spinner / fastRatio[i]);
    }
    std::printf(
        "%ld busy loops, %ld bytes a send, %ld interleaved runs, load %.1f before, "
        "%.1f after%s\n",
        busy, bytes, runs, loadBefore, loadAfter, failed ? " (a run FAILED)" : "");
    if (each) {
        for (size_t i = 0; i < toFast.size(); ++i) {
            std::printf(
                "run %zu: fast end %.2f, spinner %.2f; zq47sim %.2f, spinner %.2f "
                "(of the pause limit)\n",
                i + 1, toFast[i].program / kPauseLimit, toFast[i].spinner / kPauseLimit,
                toSim[i].program / kPauseLimit, toSim[i].spinner / kPauseLimit);
        }
    }
    std::printf(
        "the program to a fast end, of the pause limit: %s\n",
        summary(ofEach(toFast, [](const Round& r) { return r.program / kPauseLimit; })).c_str());
    std::printf(
        "the spinning pair beside it, of the pause limit: %s\n",
        summary(ofEach(toFast, [](const Round& r) { return r.spinner / kPauseLimit; })).c_str());
    std::printf(
        "the program to zq47sim, of the pause limit: %s\n",
        summary(ofEach(toSim, [](const Round& r) { return r.program / kPauseLimit; })).c_str());
    std::printf("the program against the spinner beside it: %s (goal at least 1.0x)\n",
                summary(fastRatio).c_str());
    std::printf(
        "zq47sim against the fast end (each against its spinner): %s (goal at least "
        "0.8x)\n",
        summary(simAgainstFast).c_str());
    return failed ? 1 : 0;
}
