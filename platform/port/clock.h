// The monotonic clock the link times itself on, counted in clocks of
// 1/1193182 s (the rate of the PC's interval timer) and in system ticks of
// 65536 clocks (about 18.2 per second).
#pragma once

#include <cstdint>

namespace korvex::platform {

constexpr uint32_t kClocksPerSecond = 1193182;
constexpr uint32_t kClocksPerTick = 65536;

// Nanoseconds on the monotonic clock since an arbitrary start.
uint64_t monotonicNanos();

// Clocks since the same start.
uint64_t clockNow();

// Ticks since the same start.
inline uint64_t tickNow() {
    return clockNow() / kClocksPerTick;
}

// The shortest whole number of nanoseconds that is at least n clocks.
inline uint64_t clocksToNanos(uint64_t clocks) {
    return (clocks * 1000000000ull + kClocksPerSecond - 1) / kClocksPerSecond;
}

}  // namespace korvex::platform
