// The pace of a wait on the wires, as pure logic on a clock the test moves:
// a spin for the first millisecond without a change, short sleeps while the
// other end may only be off a processor, then sleeps that double up to their
// longest while nothing moves, and a fresh start at every change.

#include <gtest/gtest.h>

#include <vector>

#include "link/wait_pace.h"

namespace korvex::link {
namespace {

constexpr uint64_t kMs = platform::kClocksPerSecond / 1000;

// The sleeps a wait makes over a stretch without a change, from `from` to
// `to` clocks after the change at 0, taking one reading after each sleep and
// one a clock apart while it spins.
std::vector<long> sleepsOver(WaitPace& pace, uint64_t from, uint64_t to) {
    std::vector<long> sleeps;
    uint64_t now = from;
    while (now < to) {
        const long sleep = pace.next(now, false);
        if (sleep > 0) sleeps.push_back(sleep);
        now += sleep > 0 ? static_cast<uint64_t>(sleep) * platform::kClocksPerSecond / 1000000000ull
                         : 1;
    }
    return sleeps;
}

TEST(WaitPace, SpinsForTheFirstMillisecondWithoutAChange) {
    WaitPace pace(1000);
    for (uint64_t t :
         {uint64_t{1000}, uint64_t{1001}, uint64_t{1000 + kMs / 2}, uint64_t{1000 + kMs - 1}}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(pace.next(t, false), 0);
    }
    EXPECT_EQ(pace.next(1000 + kMs, false), WaitPace::kFirstSleepNanos);
}

TEST(WaitPace, ShortSleepsWhileTheOtherEndMayBeOffAProcessorThenDoubling) {
    WaitPace pace(0);
    // Up to 20 ms: 100 us each.
    for (uint64_t t = kMs; t < WaitPace::kShortSleepsClocks; t += kMs / 10) {
        ASSERT_EQ(pace.next(t, false), WaitPace::kFirstSleepNanos) << t;
    }
    // Then twice as long each time, never beyond the longest.
    const std::vector<long> expected = {100000, 200000, 400000, 800000, 1600000, 3200000, 3200000};
    std::vector<long> got;
    for (size_t i = 0; i < expected.size(); ++i)
        got.push_back(pace.next(WaitPace::kShortSleepsClocks + i, false));
    EXPECT_EQ(got, expected);
}

TEST(WaitPace, AChangeStartsItAllOver) {
    WaitPace pace(0);
    for (int i = 0; i < 8; ++i) pace.next(30 * kMs + static_cast<uint64_t>(i), false);
    EXPECT_EQ(pace.next(40 * kMs, false), WaitPace::kLongestSleepNanos);
    // The wires change: spinning again, then the short sleeps, then doubling
    // from the first step.
    EXPECT_EQ(pace.next(50 * kMs, true), 0);
    EXPECT_EQ(pace.next(50 * kMs + kMs / 2, false), 0);
    EXPECT_EQ(pace.next(51 * kMs, false), WaitPace::kFirstSleepNanos);
    const uint64_t shortEnd = 50 * kMs + WaitPace::kShortSleepsClocks;
    EXPECT_EQ(pace.next(shortEnd - 1, false), WaitPace::kFirstSleepNanos);
    EXPECT_EQ(pace.next(shortEnd, false), WaitPace::kFirstSleepNanos);
    EXPECT_EQ(pace.next(shortEnd + 1, false), 2 * WaitPace::kFirstSleepNanos);
}

// A wait for a calculator that never answers, until the 33-tick time-out:
// a few hundred sleeps, not the thousands of a fixed 100-microsecond step.
TEST(WaitPace, ASilentPeerCostsAFewHundredWakeUpsUntilTheTimeOut) {
    WaitPace pace(0);
    const uint64_t timeout = 33ull * platform::kClocksPerTick;
    const std::vector<long> sleeps = sleepsOver(pace, 0, timeout);
    // 100-microsecond steps all the way would be about 17,900.
    EXPECT_LT(sleeps.size(), 1000u);
    EXPECT_EQ(sleeps.back(), WaitPace::kLongestSleepNanos);
}

}  // namespace
}  // namespace korvex::link
