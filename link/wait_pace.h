// How a wait on the wires paces its readings. A handshake normally answers
// within microseconds, so a wait first spins: it reads again at once, and
// never gives the processor away (under load a yield hands it to another
// thread for a whole time slice, and the answer waits that long). Once the
// wires have stayed as they were for a millisecond the other end is off a
// processor, or silent: the wait then sleeps 100 microseconds between its
// readings. On a loaded machine the other end may be off for a time slice
// of several milliseconds and then answers at once, so the sleeps stay short
// for the first 20 ms; after that the other end is silent (nothing
// attached, a calculator busy or gone) and each sleep that saw no change is
// followed by one twice as long, up to 3.2 ms, so that waiting for the
// time-out costs a few hundred wake-ups instead of thousands. The first
// change of the wires starts it all over.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/port/clock.h"

namespace korvex::link {

class WaitPace {
  public:
    static constexpr uint64_t kSpinClocks = platform::kClocksPerSecond / 1000;
    static constexpr uint64_t kShortSleepsClocks = platform::kClocksPerSecond / 50;
    static constexpr long kFirstSleepNanos = 100000;
    static constexpr long kLongestSleepNanos = 3200000;

    // begin: the clock at the wait's first reading.
    explicit WaitPace(uint64_t begin) : changed_(begin) {}

    // After a reading that did not end the wait, taken at now, which found
    // the wires changed since the one before or not: how long to sleep
    // before the next reading, 0 for none.
    long next(uint64_t now, bool changed) {
        if (changed) {
            changed_ = now;
            step_ = kFirstSleepNanos;
            return 0;
        }
        const uint64_t still = now - changed_;
        if (still < kSpinClocks) return 0;
        if (still < kShortSleepsClocks) return kFirstSleepNanos;
        const long sleep = step_;
        step_ = std::min(step_ * 2, kLongestSleepNanos);
        return sleep;
    }

  private:
    uint64_t changed_;
    long step_ = kFirstSleepNanos;
};

}  // namespace korvex::link
