// The link under load: one busy loop a core (child processes spinning at
// the default priority) while the program's line driver sends a block over a
// virtual cable, measured in the same run against plain ends written here
// from the cable's layout:
//   - the program's send to a fast calculator end (an end that only spins
//     and never sleeps or yields), against a sender that only spins, to a
//     fast end of its own on a second cable, sending at the same time: the
//     program should keep at least the spinner's pace;
//   - the program's send to the simulated calculator (sim/), against the
//     same send to the fast end, each taken against the spinner that ran
//     beside it: the simulated calculator should not be the slow end (at
//     least 0.8 of it).
// Each figure is given as the best and the median of interleaved runs.
// Options: --bytes N (default 4000), --runs N (default 3), --busy N (default:
// one a core; 0 for an idle machine).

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

// Spins until ok(); false after two seconds.
template <class Ok>
bool spinUntil(Ok ok) {
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    while (!ok()) {
        if (Clock::now() > giveUp) return false;
    }
    return true;
}

// The calculator's end, receiving: every wait a bare spin.
bool fastEndReceive(korvex::testing::CableView& cable, std::vector<uint8_t>& got) {
    for (auto& byte : got) {
        int value = 0;
        for (int i = 0; i < 8; ++i) {
            if (!spinUntil([&] { return (cable.pcData() & 3) != 3; })) return false;
            const bool one = (cable.pcData() & 3) == 2;  // wire 0 pulled
            cable.setCalc(one ? 1 : 2);
            const uint8_t released = one ? 1 : 2;
            if (!spinUntil([&] { return (cable.pcData() & released) != 0; })) return false;
            cable.setCalc(3);
            spinClocks(20);
            value |= (one ? 1 : 0) << i;
        }
        byte = static_cast<uint8_t>(value);
    }
    return true;
}

// The PC's end, sending: every wait a bare spin.
bool spinnerSend(korvex::testing::CableView& cable, const std::vector<uint8_t>& block) {
    spinClocks(90);
    for (uint8_t byte : block) {
        for (int i = 0; i < 8; ++i) {
            const bool one = ((byte >> i) & 1) != 0;
            if (!spinUntil([&] { return (cable.calcData() & 3) == 3; })) return false;
            cable.setPc(one ? 2 : 1);
            const uint8_t ack = one ? 2 : 1;
            if (!spinUntil([&] { return (cable.calcData() & ack) == 0; })) return false;
            cable.setPc(3);
            const auto pauseEnd = Clock::now() + std::chrono::duration<double>(20 / kClockRate);
            if (!spinUntil([&] { return (cable.calcData() & ack) != 0; })) return false;
            while (Clock::now() < pauseEnd) {
            }
        }
    }
    return true;
}

// One timed send: the bytes a second, or 0 when the block did not arrive.
template <class Send, class Receive>
double timedSend(Send send, Receive receive) {
    auto receiver = std::async(std::launch::async, receive);
    const auto start = Clock::now();
    const bool sent = send();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool got = receiver.get();
    return sent && got ? 1.0 / seconds : 0.0;
}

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

}  // namespace

int main(int argc, char** argv) {
    long bytes = 4000;
    long runs = 3;
    long busy = sysconf(_SC_NPROCESSORS_ONLN);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--bytes") == 0) bytes = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--busy") == 0) busy = std::atol(argv[i + 1]);
    }
    if (bytes < 1 || bytes > 65535) bytes = 4000;
    if (runs < 1) runs = 3;
    if (busy < 0) busy = 0;

    // Two cables: the program's line on LPT1 with its calculator end (the
    // fast end, or the simulated calculator), and beside it a spinning
    // sender with a fast end of its own, sending at the same time, so that
    // both see the same machine.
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

    // The calculator ends, each for one block.
    auto fastEnd = [&block](korvex::testing::CableView& cable) {
        std::vector<uint8_t> got(block.size());
        return fastEndReceive(cable, got) && got == block;
    };
    auto simulated = [&] {
        std::vector<uint8_t> got(block.size());
        return calc.receiveBytes(got.data(), got.size()) == 0 && got == block;
    };
    // Each end that takes its turn on the program's cable goes on from the
    // write counts the others left in the file: the line and the simulated
    // calculator are opened afresh before each of their runs.
    auto programSends = [&] {
        return line.sendBytes(block.data(), static_cast<uint16_t>(bytes)) ==
               korvex::link::status::kDone;
    };

    // One round: the program's send to its end and the spinner's to its own,
    // started together; the two rates in bytes a second (0 when the block
    // did not arrive).
    struct Round {
        double program = 0;
        double spinner = 0;
    };
    auto round = [&](bool toSimulator) {
        Round r;
        if (line.open(1) != korvex::link::status::kDone) return r;
        if (toSimulator && !calc.attach(programFile.path())) return r;
        std::atomic<bool> go{false};
        auto spinnerRate = std::async(std::launch::async, [&] {
            while (!go.load()) {
            }
            return timedSend([&] { return spinnerSend(spinnerCable, block); },
                             [&] { return fastEnd(spinnerCable); });
        });
        go.store(true);
        const double programRate =
            toSimulator ? timedSend(programSends, simulated)
                        : timedSend(programSends, [&] { return fastEnd(programCable); });
        r.program = programRate * n;
        r.spinner = spinnerRate.get() * n;
        calc.detach();
        line.close();
        return r;
    };

    const std::vector<pid_t> loops = startBusyLoops(busy);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<Round> toFast;
    std::vector<Round> toSim;
    for (long run = 0; run < runs; ++run) {
        toFast.push_back(round(false));
        toSim.push_back(round(true));
    }
    stopBusyLoops(loops);

    bool failed = false;
    for (const auto* rounds : {&toFast, &toSim}) {
        for (const Round& r : *rounds) failed = failed || r.program <= 0 || r.spinner <= 0;
    }
    // The best and the median of a figure over the runs.
    auto summary = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        char text[64];
        std::snprintf(text, sizeof text, "best %.2f, median %.2f", values.back(),
                      values[values.size() / 2]);
        return std::string(text);
    };
    auto each = [](const std::vector<Round>& rounds, auto figure) {
        std::vector<double> values;
        for (const Round& r : rounds) values.push_back(figure(r));
        return values;
    };
    std::printf("%ld busy loops, %ld bytes a send, %ld interleaved runs%s\n", busy, bytes, runs,
                failed ? " (a run FAILED)" : "");
    std::printf(
        "the program to a fast end, of the pause limit: %s\n",
        summary(each(toFast, [](const Round& r) { return r.program / kPauseLimit; })).c_str());
    std::printf(
        "a spinning sender at the same time, of the pause limit: %s\n",
        summary(each(toFast, [](const Round& r) { return r.spinner / kPauseLimit; })).c_str());
    std::printf(
        "the program to zq47sim, of the pause limit: %s\n",
        summary(each(toSim, [](const Round& r) { return r.program / kPauseLimit; })).c_str());
    std::printf(
        "the program against the spinner beside it: %s (goal at least 1.0x)\n",
        summary(each(toFast, [](const Round& r) { return r.program / r.spinner; })).c_str());
    // The simulated calculator's run and the fast end's were not at the same
    // time: each is taken against the spinner that ran beside it.
    std::vector<double> simAgainstFast;
    for (size_t i = 0; i < toSim.size(); ++i) {
        const double sim = toSim[i].program / toSim[i].spinner;
        const double fast = toFast[i].program / toFast[i].spinner;
        simAgainstFast.push_back(sim / fast);
    }
    std::printf(
        "zq47sim against the fast end (each against its spinner): %s (goal at least 0.8x)\n",
        summary(simAgainstFast).c_str());
    return failed ? 1 : 0;
}
