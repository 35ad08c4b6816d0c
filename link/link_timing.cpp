// The link's time: the tick counter and the short pauses, both on the
// monotonic clock. There is no interval timer to reprogram and no tick
// interrupt to hook on this platform.

#include "link/line_driver.h"
#include "platform/port/clock.h"

namespace korvex::link {

void shortDelay(uint32_t clocks) {
    // Measured in nanoseconds, rounded up, so that the pause is never
    // shorter than asked: the calculator needs it to see each bit.
    const uint64_t end = platform::monotonicNanos() + platform::clocksToNanos(clocks);
    while (platform::monotonicNanos() < end) {
    }
}

void startLinkTimer() {
    // Reading the clock once makes any first-use cost fall here rather than
    // into the first pause of a transfer.
    (void)platform::clockNow();
}

}  // namespace korvex::link
