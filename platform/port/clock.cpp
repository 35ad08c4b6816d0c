#include "platform/port/clock.h"

#include <time.h>

namespace korvex::platform {

uint64_t monotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t clockNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Split so that the product never overflows: whole seconds, then the
    // fraction (below 1e9 * 1193182, well inside 64 bits).
    return static_cast<uint64_t>(ts.tv_sec) * kClocksPerSecond +
           static_cast<uint64_t>(ts.tv_nsec) * kClocksPerSecond / 1000000000ull;
}

}  // namespace korvex::platform
