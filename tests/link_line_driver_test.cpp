// The line driver against a calculator end on a virtual cable: the scripted
// end of tests/support (which reads the file's bytes directly) checks the
// exact wire changes, the simulated calculator (sim/) the round trips.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <initializer_list>
#include <numeric>
#include <vector>

#include "link/line.h"
#include "link/line_driver.h"
#include "platform/port/clock.h"
#include "platform/port/port_map.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "sim/calc_wire.h"
#include "tests/support/cable_view.h"
#include "tests/support/port_targets.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace korvex::link {
namespace {

using testing::CableView;
using testing::ScriptedPeer;
using testing::TempCableFile;

// The low 8 bits of the tick counter (1193182 / 65536 ticks per second),
// wrapping.
uint8_t tickCount() {
    return static_cast<uint8_t>(platform::tickNow());
}

class LineDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::resetKeyboard();
        platform::setTerminal(&terminal_);
        resetLineDriver();
        installKeyboardHook();
        ASSERT_FALSE(cable_.path().empty());
        testing::setPortTarget(1, cable_.target());
    }
    void TearDown() override {
        calc_.stop();
        line_.close();
        resetLineDriver();
        testing::clearPortTargets();
        platform::setTerminal(nullptr);
        platform::resetKeyboard();
    }

    // Opens LPT1 on the cable and attaches the simulated calculator to it.
    void openWithCalculator() {
        ASSERT_EQ(line_.open(1), status::kDone);
        ASSERT_TRUE(calc_.attach(cable_.path()));
    }

    TempCableFile cable_;
    platform::HeadlessTerminal terminal_;
    zq47::CalcWire calc_;
    Line line_;
};

TEST_F(LineDriverTest, A5GoesOutLowestBitFirstAndComesBack) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    ASSERT_TRUE(view.ok());
    auto peer = std::async(std::launch::async, [&view] {
        ScriptedPeer p(view);
        std::vector<int> seen;
        for (int i = 0; i < 8; ++i) seen.push_back(p.receiveBit());
        for (int bit : {1, 0, 1, 0, 0, 1, 0, 1}) {
            if (!p.sendBit(bit)) seen.push_back(-1);
        }
        return seen;
    });
    EXPECT_EQ(line_.sendByte(0xA5), status::kDone);
    EXPECT_EQ(line_.receiveByte(), 0xA5);
    EXPECT_EQ(peer.get(), (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(view.pcData(), 3);
}

TEST_F(LineDriverTest, EveryByteBothWaysWithTheCalculator) {
    openWithCalculator();
    std::vector<uint8_t> all(256);
    std::iota(all.begin(), all.end(), 0);
    auto calc = std::async(std::launch::async, [this] {
        std::vector<uint8_t> got(256);
        if (calc_.receiveBytes(got.data(), got.size()) != 0) return std::vector<uint8_t>{};
        std::vector<uint8_t> reply(got.rbegin(), got.rend());
        if (calc_.sendBytes(reply.data(), reply.size()) != 0) return std::vector<uint8_t>{};
        uint8_t last = 0;
        if (calc_.receiveBytes(&last, 1) != 0) return std::vector<uint8_t>{};
        got.push_back(last);
        return got;
    });
    ASSERT_EQ(line_.sendBytes(all.data(), 256), status::kDone);
    std::vector<uint8_t> back(256);
    ASSERT_EQ(line_.receiveBytes(back.data(), 256), status::kDone);
    EXPECT_EQ(back, std::vector<uint8_t>(all.rbegin(), all.rend()));
    const uint8_t last = 0x77;
    ASSERT_EQ(line_.sendBytes(&last, 1), status::kDone);
    std::vector<uint8_t> expected = all;
    expected.push_back(last);
    EXPECT_EQ(calc.get(), expected);
}

TEST_F(LineDriverTest, BothWiresLowAtABitStartIsAZeroAcknowledgedOnWire0) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    ASSERT_TRUE(view.ok());
    auto peer = std::async(std::launch::async, [&view] {
        ScriptedPeer p(view);
        if (!p.waitPc([](uint8_t d) { return d == 3; })) return -1;
        view.setCalc(0);
        if (!p.waitPc([](uint8_t d) { return d != 3; })) return -1;
        const int ack = view.pcData();
        view.setCalc(3);
        if (!p.waitPc([](uint8_t d) { return d == 3; })) return -1;
        for (int i = 1; i < 8; ++i) {
            if (!p.sendBit(1)) return -1;
        }
        return ack;
    });
    EXPECT_EQ(line_.receiveByte(), 0xFE);
    EXPECT_EQ(peer.get(), 2) << "the acknowledgement pulls wire 0";
}

// The peer releases its acknowledgement of the last bit and pulls the same
// wire again at once, starting its reply: the program must still see that
// release (the write counts tell it) and then read the reply.
TEST_F(LineDriverTest, ReleaseFollowedAtOnceByAPullIsNotMissed) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    ASSERT_TRUE(view.ok());
    auto peer = std::async(std::launch::async, [&view] {
        ScriptedPeer p(view);
        int received = 0;
        for (int i = 0; i < 8; ++i) {
            int bit = p.receiveBit(i == 7);
            if (bit < 0) return -1;
            received |= bit << i;
        }
        // 0x80 ends with a 1, acknowledged on wire 1; pulling wire 1 again
        // sends a 0, the lowest bit of 0x5A.
        if (!p.finishBit(0)) return -1;
        for (int i = 1; i < 8; ++i) {
            if (!p.sendBit((0x5A >> i) & 1)) return -1;
        }
        return received;
    });
    EXPECT_EQ(line_.sendByte(0x80), status::kDone);
    EXPECT_EQ(line_.receiveByte(), 0x5A);
    EXPECT_EQ(peer.get(), 0x80);
}

// Between the program's release that ends a bit and its pull for the next
// one the wires stay released for at least the 20-clock pause, whether the
// calculator lets go of its acknowledgement at once or holds it for longer
// than the pause. The calculator end times each gap from just before its
// acknowledgement (the release can only follow it) to just after it sees the
// next pull, which can only make the gap look longer.
TEST_F(LineDriverTest, WiresStayReleasedAWholePauseBeforeTheNextBit) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    ASSERT_TRUE(view.ok());
    const uint64_t pauseNs = platform::clocksToNanos(20);
    for (uint64_t holdNs : {uint64_t{0}, 3 * pauseNs}) {
        SCOPED_TRACE(holdNs);
        auto peer = std::async(std::launch::async, [&view, holdNs] {
            ScriptedPeer p(view);
            std::vector<int> bits;
            std::vector<uint64_t> gaps;
            uint64_t acked = 0;
            for (int i = 0; i < 8; ++i) {
                if (!p.waitPc([](uint8_t d) { return (d & 3) != 3; })) break;
                if (i > 0) gaps.push_back(platform::monotonicNanos() - acked);
                const uint8_t pulled = view.pcData() & 3;
                acked = platform::monotonicNanos();
                view.setCalc(pulled == 2 ? 1 : 2);
                if (!p.waitPc([](uint8_t d) { return (d & 3) == 3; })) break;
                const uint64_t letGo = platform::monotonicNanos() + holdNs;
                while (platform::monotonicNanos() < letGo) {
                }
                view.setCalc(3);
                bits.push_back(pulled == 2 ? 1 : 0);
            }
            return std::make_pair(bits, gaps);
        });
        EXPECT_EQ(line_.sendByte(0xA5), status::kDone);
        const auto [bits, gaps] = peer.get();
        EXPECT_EQ(bits, (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1}));
        ASSERT_EQ(gaps.size(), 7u);
        for (uint64_t gap : gaps) EXPECT_GE(gap, pauseNs);
    }
}

TEST_F(LineDriverTest, SilentPeerTimesOutAfter33Ticks) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    const uint8_t before = tickCount();
    EXPECT_EQ(line_.receiveByte(), statusValue(status::kTimeout));
    EXPECT_GE(static_cast<uint8_t>(tickCount() - before), 32);
    EXPECT_EQ(view.pcData(), 3) << "nothing was pulled while waiting for a bit";
}

// The limit is 33 ticks, not one more: a wait begun just after a tick ends as
// the 33rd tick after it begins, more than half a tick before the 34th.
TEST_F(LineDriverTest, TimeOutIsNoLongerThan33Ticks) {
    ASSERT_EQ(line_.open(1), status::kDone);
    const uint8_t previous = tickCount();
    while (tickCount() == previous) {
    }
    const uint8_t before = tickCount();
    const uint64_t start = platform::clockNow();
    EXPECT_EQ(line_.receiveByte(), statusValue(status::kTimeout));
    const uint64_t waited = platform::clockNow() - start;
    EXPECT_EQ(static_cast<uint8_t>(tickCount() - before), 33);
    EXPECT_LT(waited, uint64_t{33} * platform::kClocksPerTick + platform::kClocksPerTick / 2);
}

// A block's first pull comes no sooner than 90 clocks after sendBytes was
// called, also right behind another block: the calculator must see the last
// release of whatever went before it.
TEST_F(LineDriverTest, BlockStartsAfterItsPause) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    ScriptedPeer peer(view);
    const uint64_t pauseNs = platform::clocksToNanos(90);
    std::atomic<uint64_t> called{0};
    std::atomic<bool> taken{false};
    auto sending = std::async(std::launch::async, [&] {
        LinkStatus result = status::kDone;
        for (int block = 0; block < 3 && result == status::kDone; ++block) {
            const uint8_t b = static_cast<uint8_t>(0xA5 + block);
            while (block > 0 && !taken.exchange(false)) {
            }
            called = platform::monotonicNanos();
            result = line_.sendBytes(&b, 1);
        }
        return result;
    });
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        if (block > 0) taken = true;
        ASSERT_TRUE(peer.waitPc([](uint8_t d) { return (d & 3) != 3; }));
        const uint64_t pulled = platform::monotonicNanos();
        EXPECT_GE(pulled - called.load(), pauseNs);
        int value = 0;
        for (int i = 0; i < 8; ++i) value |= peer.receiveBit() << i;
        EXPECT_EQ(value, 0xA5 + block);
    }
    EXPECT_EQ(sending.get(), status::kDone);
}

TEST_F(LineDriverTest, UnacknowledgedBitTimesOutAndLeavesTheWirePulled) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    EXPECT_EQ(line_.sendByte(0x01), status::kTimeout);
    EXPECT_EQ(view.pcData(), 2) << "wire 0 stays pulled until the caller releases";
    line_.releaseLines();
    EXPECT_EQ(view.pcData(), 3);
}

TEST_F(LineDriverTest, SendBytesOfNothingSendsNothing) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    const uint32_t writes = view.pcCount();
    uint8_t unused = 0;
    EXPECT_EQ(line_.sendBytes(&unused, 0), status::kDone);
    EXPECT_EQ(view.pcCount(), writes);
    EXPECT_EQ(view.pcData(), 3);
}

// A cable left with a wire pulled by a run that was killed is released at
// open and stays released at close: the next peer must not read a phantom bit.
TEST_F(LineDriverTest, OpenAndCloseLeaveTheCableReleased) {
    for (uint8_t found : {uint8_t{0x5C}, uint8_t{2}, uint8_t{3}}) {
        SCOPED_TRACE(static_cast<int>(found));
        ASSERT_TRUE(cable_.write(TempCableFile::image(found, 3)));
        ASSERT_EQ(line_.open(1), status::kDone);
        CableView view(cable_.path());
        EXPECT_EQ(view.pcData(), 3);
        EXPECT_EQ(view.pcCount(), 1u);
        line_.close();
        EXPECT_EQ(view.pcData(), 3);
        EXPECT_EQ(view.pcCount(), 2u);
    }
}

TEST_F(LineDriverTest, OpenPortFailsWithoutTouchingAnyPort) {
    TempCableFile notACable;
    std::vector<uint8_t> foreign(4096, 0x11);
    std::memcpy(foreign.data(), "NOTCABLE", 8);
    ASSERT_TRUE(notACable.write(foreign));
    testing::setPortTarget(2, "/nonexistent-korvex/parport1");
    testing::setPortTarget(3, notACable.target());
    testing::setPortTarget(4, "/dev/null");  // opens, but is no parport
    TempCableFile notes;
    const std::vector<uint8_t> text = {'b', 'u', 'y', ' ', 'm', 'i', 'l', 'k', '\n'};
    ASSERT_TRUE(notes.write(text));

    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    const uint32_t writes = view.pcCount();
    for (int16_t n : std::initializer_list<int16_t>{0, 2, 3, 4, 5, -1}) {
        EXPECT_EQ(line_.open(n), status::kTimeout) << "LPT" << n;
    }
    EXPECT_EQ(notACable.read(), foreign);
    // A text file named as the cable is no cable and is never written.
    testing::setPortTarget(3, notes.target());
    EXPECT_EQ(line_.open(3), status::kTimeout);
    EXPECT_EQ(notes.read(), text);
    // LPT1 was given back, released, before the first of them was tried, and
    // no port is open now.
    EXPECT_EQ(view.pcCount(), writes + 1);
    EXPECT_EQ(view.pcData(), 3);
    EXPECT_EQ(line_.sendByte(1), status::kTimeout);
    line_.close();
    EXPECT_EQ(view.pcCount(), writes + 1);
}

// Why an open failed belongs to the line that tried, until its next open.
TEST_F(LineDriverTest, AFailedOpenKeepsItsCauseUntilTheNextOpen) {
    testing::setPortTarget(2, "/nonexistent-korvex/parport1");
    EXPECT_FALSE(line_.openFailure()) << "before any open";
    EXPECT_EQ(line_.open(2), status::kTimeout);
    EXPECT_EQ(line_.openFailure().fault, platform::PortFault::kNoSuchDevice);
    EXPECT_EQ(line_.openFailure().path, "/nonexistent-korvex/parport1");

    Line other;
    EXPECT_EQ(other.open(1), status::kDone);
    EXPECT_FALSE(other.openFailure());
    EXPECT_TRUE(line_.openFailure()) << "another line's open changes nothing here";
    other.close();

    EXPECT_EQ(line_.open(1), status::kDone);
    EXPECT_FALSE(line_.openFailure());
    EXPECT_EQ(line_.open(2), status::kTimeout);
    EXPECT_EQ(line_.open(7), status::kTimeout);
    EXPECT_FALSE(line_.openFailure()) << "no such port: nothing was tried";
}

TEST_F(LineDriverTest, WithNoPortEveryTransferFailsAtOnce) {
    uint8_t b = 0;
    EXPECT_EQ(line_.sendByte(1), status::kTimeout);
    EXPECT_EQ(line_.receiveByte(), statusValue(status::kTimeout));
    EXPECT_EQ(line_.sendBytes(&b, 1), status::kTimeout);
    EXPECT_EQ(line_.receiveBytes(&b, 1), status::kTimeout);
    EXPECT_EQ(line_.waitForPeer(), status::kTimeout);
    EXPECT_NE(line_.checkCable(), status::kDone);
    line_.releaseLines();
    line_.close();
}

TEST_F(LineDriverTest, CheckCableRefusesOnlyBothWiresHeldLow) {
    ASSERT_EQ(line_.open(1), status::kDone);
    CableView view(cable_.path());
    struct Case {
        uint8_t calc;
        bool ok;
    };
    for (Case c : {Case{3, true}, Case{2, true}, Case{1, true}, Case{0, false}}) {
        view.setCalc(3);  // a pull always follows a release
        EXPECT_EQ(line_.checkCable(), status::kDone);
        view.setCalc(c.calc);
        EXPECT_EQ(line_.checkCable() == status::kDone, c.ok) << "calculator byte " << int(c.calc);
    }
}

TEST_F(LineDriverTest, WaitForPeerReturnsWhenTheCalculatorPulls) {
    openWithCalculator();
    const int presentsBefore = terminal_.presents();
    auto calc = std::async(std::launch::async, [this] {
        timespec pause{0, 20000000};
        nanosleep(&pause, nullptr);
        const uint8_t b = 0x42;
        return calc_.sendBytes(&b, 1);
    });
    EXPECT_EQ(line_.waitForPeer(), status::kDone);
    EXPECT_EQ(line_.receiveByte(), 0x42);
    EXPECT_EQ(calc.get(), 0);
    EXPECT_EQ(terminal_.presents(), presentsBefore + 1)
        << "the screen is shown once before waiting";
}

TEST_F(LineDriverTest, CalculatorInAnotherProcess) {
    ASSERT_EQ(line_.open(1), status::kDone);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        zq47::CalcWire wire;
        if (!wire.attach(cable_.path())) _exit(10);
        uint8_t got[2] = {};
        if (wire.receiveBytes(got, 2) != 0) _exit(11);
        const uint8_t reply[2] = {static_cast<uint8_t>(got[1] ^ 0xFF),
                                  static_cast<uint8_t>(got[0] ^ 0xFF)};
        _exit(wire.sendBytes(reply, 2) == 0 ? 0 : 12);
    }
    const uint8_t out[2] = {0x3C, 0x81};
    EXPECT_EQ(line_.sendBytes(out, 2), status::kDone);
    uint8_t back[2] = {};
    EXPECT_EQ(line_.receiveBytes(back, 2), status::kDone);
    EXPECT_EQ(back[0], 0x7E);
    EXPECT_EQ(back[1], 0xC3);
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    EXPECT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

TEST(LinkTiming, ShortDelayWaitsAtLeastTheClocks) {
    for (uint32_t clocks : {0u, 1u, 20u, 90u, 1193u, 11932u}) {
        const uint64_t start = platform::monotonicNanos();
        shortDelay(clocks);
        const uint64_t waited = platform::monotonicNanos() - start;
        EXPECT_GE(waited * platform::kClocksPerSecond, uint64_t{clocks} * 1000000000ull)
            << clocks << " clocks";
    }
}

}  // namespace
}  // namespace korvex::link
