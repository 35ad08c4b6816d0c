// The calculator's end of the wires, read against the cable file's layout.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "sim/calc_wire.h"
#include "tests/support/cable_view.h"

namespace zq47 {
namespace {

using korvex::testing::CableView;
using korvex::testing::TempCableFile;

TEST(CalcWire, AttachMakesAFreshCableAndRefusesAForeignFile) {
    TempCableFile file;
    CalcWire wire;
    ASSERT_TRUE(wire.attach(file.path()));
    EXPECT_TRUE(wire.attached());
    EXPECT_EQ(file.read(), TempCableFile::image());
    EXPECT_EQ(wire.readWires(), 3);
    wire.detach();
    EXPECT_FALSE(wire.attached());

    // Only an empty file is made into a cable; other files are left alone.
    std::vector<uint8_t> foreign(4096, 0);
    std::memcpy(foreign.data(), "ZQCABLE0", 8);
    const std::string text = "remember the milk\n\n";
    std::vector<uint8_t> shorter = TempCableFile::image();
    shorter.resize(4095);
    for (const std::vector<uint8_t>& bytes :
         {foreign, std::vector<uint8_t>(text.begin(), text.end()), shorter}) {
        ASSERT_TRUE(file.write(bytes));
        EXPECT_FALSE(wire.attach(file.path())) << bytes.size() << " bytes";
        EXPECT_EQ(file.read(), bytes);
    }
    EXPECT_FALSE(wire.attach("/nonexistent-korvex-dir/cable"));
}

TEST(CalcWire, DrivesByte9AndCountsItsWrites) {
    TempCableFile file;
    CalcWire wire;
    ASSERT_TRUE(wire.attach(file.path()));
    CableView view(file.path());
    wire.release();
    wire.release();
    EXPECT_EQ(view.calcData(), 3);
    EXPECT_EQ(view.calcCount(), 2u);
    EXPECT_EQ(view.pcCount(), 0u);
}

// The program pulls wire 0, then releases and pulls again while the
// calculator is not looking; the calculator's next look shows the release.
TEST(CalcWire, ReleaseBetweenTwoLooksIsShown) {
    struct Case {
        const char* what;
        std::vector<uint8_t> writes;
        std::vector<uint8_t> looks;  // bit 0 wire 0, bit 1 wire 1, 1 = high
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {2, 2}},
        {"release", {3}, {3, 3}},
        {"release and the same pull", {3, 2}, {3, 2, 2}},
        {"release and the other pull", {3, 1}, {3, 1}},
    };
    for (const Case& c : cases) {
        TempCableFile file;
        CalcWire wire;
        ASSERT_TRUE(wire.attach(file.path()));
        CableView view(file.path());
        view.setPc(2);
        ASSERT_EQ(wire.readWires(), 2) << c.what;
        for (uint8_t w : c.writes) view.setPc(w);
        std::vector<uint8_t> seen;
        for (size_t i = 0; i < c.looks.size(); ++i) seen.push_back(wire.readWires());
        EXPECT_EQ(seen, c.looks) << c.what;
    }
}

TEST(CalcWire, StopEndsWaitsFromAnotherThreadUntilCleared) {
    TempCableFile file;
    CalcWire wire;
    ASSERT_TRUE(wire.attach(file.path()));
    auto waiting = std::async(std::launch::async, [&wire] { return wire.waitForProgram(-1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    wire.stop();
    EXPECT_EQ(waiting.get(), -2);
    EXPECT_EQ(wire.receiveByte(), -2);
    EXPECT_EQ(wire.sendByte(0x01), -2);
    wire.clearStop();
    EXPECT_EQ(wire.waitForProgram(10), -1);
}

TEST(CalcWire, WaitForProgramSeesAPull) {
    TempCableFile file;
    CalcWire wire;
    ASSERT_TRUE(wire.attach(file.path()));
    CableView view(file.path());
    view.setPc(1);
    EXPECT_EQ(wire.waitForProgram(0), 0);
}

// A cable file cut short under the calculator leaves it running on an idle
// cable with nobody at the other end, instead of killing it.
TEST(CalcWire, CableCutShortLeavesAnIdleCable) {
    TempCableFile file;
    CalcWire wire;
    ASSERT_TRUE(wire.attach(file.path()));
    ASSERT_EQ(::truncate(file.path().c_str(), 0), 0);
    EXPECT_EQ(wire.readWires(), 3);
    EXPECT_EQ(wire.waitForProgram(20), -1);
    wire.release();
    wire.detach();
    EXPECT_TRUE(file.read().empty());
}

TEST(CalcWire, UnansweredBitTimesOut) {
    TempCableFile file;
    CalcWire wire;
    ASSERT_TRUE(wire.attach(file.path()));
    CableView view(file.path());
    EXPECT_EQ(wire.sendByte(0x00), -1);
    EXPECT_EQ(view.calcData(), 1) << "wire 1 still pulled for the unanswered 0";
}

// The slice the kernel reports for thread tid (its default when none was
// chosen), or 0 when it cannot say.
uint64_t sliceOf(pid_t tid) {
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attr{};
    if (syscall(SYS_sched_getattr, tid, &attr, sizeof attr, 0) != 0) return 0;
    return attr.runtime;
}

// While the calculator waits inside a block, its thread runs with a short
// time slice and fine timer slack (so that a nap's wake-up on a busy machine
// takes a processor at once); when the block ends the thread has its own
// settings again. The slice is read from outside while the block waits.
TEST(CalcWire, ABlockRunsWithShortSlicesAndFineSlackThenTheThreadIsAsBefore) {
    struct Seen {
        int result = 0;
        int slackAfter = 0;
        uint64_t sliceBefore = 0;
        uint64_t sliceAfter = 0;
    };
    TempCableFile file;
    CalcWire wire;
    ASSERT_TRUE(wire.attach(file.path()));
    CableView view(file.path());
    std::atomic<pid_t> tid{0};
    std::atomic<uint64_t> sliceBefore{0};
    auto receiving = std::async(std::launch::async, [&] {
        Seen seen;
        prctl(PR_SET_TIMERSLACK, 70000ul, 0, 0, 0);
        seen.sliceBefore = sliceOf(0);
        sliceBefore = seen.sliceBefore;
        tid = gettid();
        uint8_t byte = 0;
        seen.result = wire.receiveBytes(&byte, 1);
        seen.slackAfter = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        seen.sliceAfter = sliceOf(0);
        return seen;
    });
    while (tid.load() == 0) {
    }
    // Both settings as the rest of the process sees them, once the block has
    // made them (a kernel without the slice setting reports 0 throughout).
    auto slackOf = [](pid_t t) {
        long slack = -1;
        const std::string path = "/proc/" + std::to_string(t) + "/timerslack_ns";
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
            if (std::fscanf(f, "%ld", &slack) != 1) slack = -1;
            std::fclose(f);
        }
        return slack;
    };
    uint64_t inside = 0;
    long slackInside = -1;
    // The block starts microseconds after tid is set; the limit only ends
    // the look on a kernel that never shows the settings.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        inside = sliceOf(tid.load());
        slackInside = slackOf(tid.load());
    } while ((inside != 100000u || slackInside != 1000) &&
             std::chrono::steady_clock::now() < giveUp);
    wire.stop();
    const Seen seen = receiving.get();
    EXPECT_EQ(seen.result, -2);
    if (sliceBefore.load() != 0) {
        EXPECT_EQ(inside, 100000u) << "the shortest slice the kernel takes";
    }
    if (slackInside >= 0) {
        EXPECT_EQ(slackInside, 1000) << "fine slack inside the block";
    }
    EXPECT_EQ(seen.sliceAfter, seen.sliceBefore);
    EXPECT_EQ(seen.slackAfter, 70000) << "the slack the thread had";
    EXPECT_EQ(view.calcCount(), 0u) << "nothing driven while it waited";
}

// The block's first pull comes no sooner than 90 clocks after sendBytes
// starts, so that a program that just sent sees the last release.
TEST(CalcWire, BlockStartsAfterItsPause) {
    TempCableFile file;
    CalcWire wire;
    ASSERT_TRUE(wire.attach(file.path()));
    CableView view(file.path());
    std::atomic<int64_t> started{0};
    auto sending = std::async(std::launch::async, [&] {
        started = std::chrono::steady_clock::now().time_since_epoch().count();
        const uint8_t b = 0;
        return wire.sendBytes(&b, 1);
    });
    while (view.calcData() == 3) {
    }
    const int64_t pulled = std::chrono::steady_clock::now().time_since_epoch().count();
    wire.stop();
    EXPECT_EQ(sending.get(), -2);
    const auto waited = std::chrono::steady_clock::duration(pulled - started.load());
    EXPECT_GE(std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count(),
              90 * 1000000000ll / 1193182);
}

}  // namespace
}  // namespace zq47
