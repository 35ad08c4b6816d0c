// The two wires of the link, bit by bit: each bit is one full handshake, every
// wait is a loop on the status register, timed against the tick counter; a
// wait that sees no change for a while sleeps between its readings, longer
// and longer while nothing moves (wait_pace.h). A block runs with the
// thread's wake-ups made prompt (platform/port/prompt_wake.h), so that on a
// busy machine a wait woken from its sleep does not queue behind another
// thread's time slice.

#include "link/line.h"

#include <time.h>

#include <memory>

#include "link/line_driver.h"
#include "link/link_abort_watch.h"
#include "link/wait_pace.h"
#include "platform/port/clock.h"
#include "platform/port/port_backend.h"
#include "platform/port/port_map.h"
#include "platform/port/prompt_wake.h"
#include "platform/terminal/terminal_backend.h"

namespace korvex::link {

namespace {

// Data register values.
constexpr uint8_t kReleaseBoth = 3;
constexpr uint8_t kPullWire0 = 2;
constexpr uint8_t kPullWire1 = 1;

// Masked status values (status AND 0x30).
constexpr uint8_t kWireMask = 0x30;
constexpr uint8_t kBothHigh = 0x30;
constexpr uint8_t kWire0High = 0x20;
constexpr uint8_t kWire1High = 0x10;

constexpr uint8_t kTimeoutTicks = 33;
constexpr uint32_t kBitPause = 20;
constexpr uint32_t kBlockPause = 90;

// How long waitForPeer spins before it starts to sleep between readings, and
// how long each sleep is: the calculator's user is deciding, and the
// calculator waits for the program's answer to its first bit far longer than
// a step.
constexpr uint64_t kPeerSpinClocks = platform::kClocksPerSecond / 1000;
constexpr long kPeerSleepNanos = 4000000;

void sleepNanos(long nanos) {
    timespec step{0, nanos};
    nanosleep(&step, nullptr);
}

uint8_t wires(platform::PortBackend& port) {
    return port.readStatus() & kWireMask;
}

// Waits until accept(masked status) holds. 0 with the satisfying reading in
// seen, -2 when Esc was pressed while armed, -1 after 33 ticks. The readings
// are paced by a WaitPace: a spin while the wires keep changing or for a
// short while after, then sleeps that grow while nothing moves.
// The limit ends at the 33rd tick after the one the wait began in. A reading
// counts only when the clock read after it is still inside the limit, and no
// sleep runs past the limit: on a loaded machine the reading after a sleep
// can come milliseconds late, when the other end may have given up and
// released the wires, which this end must not take for an answer.
template <class Accept>
LinkStatus waitFor(platform::PortBackend& port, Accept accept, uint8_t& seen) {
    seen = wires(port);
    if (accept(seen)) return status::kDone;
    const uint64_t begin = platform::clockNow();
    const uint64_t limit =
        (begin / platform::kClocksPerTick + kTimeoutTicks) * platform::kClocksPerTick;
    WaitPace pace(begin);
    uint8_t last = seen;
    for (;;) {
        seen = wires(port);
        const uint64_t now = platform::clockNow();
        if (now >= limit) return status::kTimeout;
        if (accept(seen)) return status::kDone;
        const long sleep = pace.next(now, seen != last);
        last = seen;
        if (sleep > 0) {
            const uint64_t left = platform::clocksToNanos(limit - now);
            sleepNanos(static_cast<uint64_t>(sleep) < left ? sleep : static_cast<long>(left));
        }
        detail::watchKeyboard(now);
        if (abortRequested()) return status::kUserAbort;
        if (port.lost()) return status::kTimeout;
    }
}

template <class Accept>
LinkStatus waitFor(platform::PortBackend& port, Accept accept) {
    uint8_t seen = 0;
    return waitFor(port, accept, seen);
}

auto bothHigh = [](uint8_t s) { return s == kBothHigh; };
auto anyLow = [](uint8_t s) { return s != kBothHigh; };
auto wire0High = [](uint8_t s) { return (s & kWire0High) != 0; };
auto wire0Low = [](uint8_t s) { return (s & kWire0High) == 0; };
auto wire1High = [](uint8_t s) { return (s & kWire1High) != 0; };
auto wire1Low = [](uint8_t s) { return (s & kWire1High) == 0; };

// The pause after a bit gives the calculator time to see the wires released
// before this end pulls one for the next bit. It is counted from this end's
// release, read on the clock once the write has reached the cable, so the
// wires stay released at least the whole pause before the next pull; the
// calculator's release, which must also come before that pull, is waited for
// within the pause instead of ahead of it, which keeps its two hand-overs
// between the ends out of the time every bit takes.
LinkStatus sendBit(platform::PortBackend& port, bool one) {
    LinkStatus st = waitFor(port, bothHigh);
    if (st != status::kDone) return st;
    if (one) {
        port.writeData(kPullWire0);
        if ((st = waitFor(port, wire1Low)) != status::kDone) return st;
    } else {
        port.writeData(kPullWire1);
        if ((st = waitFor(port, wire0Low)) != status::kDone) return st;
    }
    port.writeData(kReleaseBoth);
    const uint64_t pauseEnd = platform::monotonicNanos() + platform::clocksToNanos(kBitPause);
    st = one ? waitFor(port, wire1High) : waitFor(port, wire0High);
    if (st != status::kDone) return st;
    while (platform::monotonicNanos() < pauseEnd) {
    }
    return status::kDone;
}

// 0 or 1, or -1 / -2.
int receiveBit(platform::PortBackend& port) {
    uint8_t seen = 0;
    LinkStatus st = waitFor(port, anyLow, seen);
    if (st != status::kDone) return statusValue(st);
    int bit;
    // Only wire 0 low is a 1; wire 1 low, or both low, is a 0.
    if (seen == kWire1High) {
        bit = 1;
        port.writeData(kPullWire1);
        if ((st = waitFor(port, wire0High)) != status::kDone) return statusValue(st);
    } else {
        bit = 0;
        port.writeData(kPullWire0);
        if ((st = waitFor(port, wire1High)) != status::kDone) return statusValue(st);
    }
    port.writeData(kReleaseBoth);
    shortDelay(kBitPause);
    return bit;
}

}  // namespace

static_assert(kReleaseBoth == 3, "a line closed before any open leaves both wires released");

Line::~Line() {
    releaseLines();
    close();
}

LinkStatus Line::open(int16_t n) {
    // The port in use is given back first: a device this program still
    // holds could not be claimed again.
    close();
    auto backend = platform::openPortBackend(n, &openFailure_);
    if (!backend) return status::kTimeout;
    savedData_ = backend->readData();
    port_ = std::move(backend);
    portNumber_ = n;
    releaseLines();
    return status::kDone;
}

void Line::close() {
    if (!port_) return;
    if (!port_->lost()) port_->writeData(port_->dataAtClose(savedData_));
    port_->close();
    port_.reset();
}

LinkStatus Line::reopenIfLost() {
    if (port_ && !port_->lost() && !port_->replaced()) return status::kDone;
    if (portNumber_ == 0) return status::kTimeout;
    return open(portNumber_);
}

void Line::releaseLines() {
    if (port_) port_->writeData(kReleaseBoth);
}

LinkStatus Line::sendByte(uint8_t b) {
    if (!port_) return status::kTimeout;
    for (int i = 0; i < 8; ++i) {
        LinkStatus st = sendBit(*port_, ((b >> i) & 1) != 0);
        if (st != status::kDone) return st;
    }
    ++bytesMoved_;
    return status::kDone;
}

int16_t Line::receiveByte() {
    if (!port_) return statusValue(status::kTimeout);
    int value = 0;
    for (int i = 0; i < 8; ++i) {
        int bit = receiveBit(*port_);
        if (bit < 0) return static_cast<int16_t>(bit);
        value |= bit << i;
    }
    ++bytesMoved_;
    return static_cast<int16_t>(value);
}

LinkStatus Line::sendBytes(const uint8_t* buffer, uint16_t n) {
    if (!port_) return status::kTimeout;
    const platform::PromptWakeScope wake;
    shortDelay(kBlockPause);
    for (uint16_t i = 0; i < n; ++i) {
        if (abortRequested()) return status::kUserAbort;
        LinkStatus st = sendByte(buffer[i]);
        if (st != status::kDone) return st;
    }
    return status::kDone;
}

LinkStatus Line::receiveBytes(uint8_t* buffer, uint16_t n) {
    if (!port_) return status::kTimeout;
    const platform::PromptWakeScope wake;
    for (uint16_t i = 0; i < n; ++i) {
        if (abortRequested()) return status::kUserAbort;
        int16_t b = receiveByte();
        if (b < 0) return statusFromValue(b);
        buffer[i] = static_cast<uint8_t>(b);
    }
    return status::kDone;
}

LinkStatus Line::waitForPeer() {
    if (!port_) return status::kTimeout;
    if (wires(*port_) != kBothHigh) return status::kDone;
    // The calculator's user may take minutes: show the screen as it is now,
    // spin a little, then sleep between readings so as not to hold a core.
    platform::presentScreen();
    const uint64_t start = platform::clockNow();
    for (;;) {
        if (wires(*port_) != kBothHigh) return status::kDone;
        const uint64_t now = platform::clockNow();
        if (now - start < kPeerSpinClocks) {
            detail::watchKeyboard(now);
        } else {
            detail::pumpKeyboardNow(now);
        }
        if (abortRequested()) return status::kUserAbort;
        if (port_->lost()) return status::kTimeout;
        if (now - start >= kPeerSpinClocks) sleepNanos(kPeerSleepNanos);
    }
}

// A cable is taken as faulty when both wires stay low for the whole 90-clock
// pause while this end releases both: in the handshake the calculator pulls
// one wire at a time, so only a short or a miswired cable holds both low.
// Every other reading lets the transfer start (a missing cable cannot be told
// from an idle calculator, both read high).
LinkStatus Line::checkCable() {
    if (!port_) return status::kTimeout;
    const bool released = (port_->readData() & kReleaseBoth) == kReleaseBoth;
    const uint64_t end = platform::monotonicNanos() + platform::clocksToNanos(kBlockPause);
    bool bothLow = true;
    do {
        if (wires(*port_) != 0) bothLow = false;
    } while (platform::monotonicNanos() < end);
    if (released && bothLow) return status::kTimeout;
    return status::kDone;
}

}  // namespace korvex::link
