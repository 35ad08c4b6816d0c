// The two wires of the link, bit by bit: each bit is one full handshake, every
// wait is a loop on the status register, timed against the tick counter; a
// wait that sees no change for a while sleeps between its readings.

#include "link/line_driver.h"

#include <sched.h>
#include <time.h>

#include <memory>

#include "link/link_abort_watch.h"
#include "platform/port/clock.h"
#include "platform/port/port_backend.h"
#include "platform/port/port_map.h"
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
// How long a wait spins before it lets other threads have the processor
// between its readings.
constexpr uint64_t kYieldAfterClocks = 2 * kBitPause;
// How long a wait goes on without a change of the wires before it sleeps
// between its readings, and how long each sleep is.
constexpr uint64_t kSleepAfterClocks = platform::kClocksPerSecond / 1000;
constexpr long kSleepStepNanos = 100000;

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

std::unique_ptr<platform::PortBackend> g_port;
int16_t g_portNumber = 0;  // the LPT number g_port was opened as
// Bytes moved either way since the start of the run, for progress figures.
uint32_t g_bytesMoved = 0;
uint8_t g_savedData = kReleaseBoth;

uint8_t wires() {
    return g_port->readStatus() & kWireMask;
}

void writeData(uint8_t value) {
    g_port->writeData(value);
}

// Waits until accept(masked status) holds. 0 with the satisfying reading in
// seen, -2 when Esc was pressed while armed, -1 after 33 ticks.
//
// Within a transfer the calculator answers in well under a microsecond, or
// after its own 20-clock pause. A wait that lasts longer than twice that pause
// is for a calculator busy elsewhere, or for the other end not being on a
// processor at the moment (a simulated calculator on a loaded machine): from
// then on each reading gives the processor to any thread that wants it, so
// the time spun in vain goes to others, one of which may be that other end.
// Once the wires have not changed for a millisecond the calculator is not
// just off a processor for a moment (it is silent, or gone): the wait then
// sleeps 100 microseconds between readings, which costs a small share of a
// core and answers a calculator that comes back within about one step.
template <class Accept>
LinkStatus waitFor(Accept accept, uint8_t& seen) {
    seen = wires();
    if (accept(seen)) return status::kDone;
    const uint64_t begin = platform::clockNow();
    const uint8_t start = static_cast<uint8_t>(begin / platform::kClocksPerTick);
    uint64_t changed = begin;
    uint8_t last = seen;
    for (;;) {
        seen = wires();
        if (accept(seen)) return status::kDone;
        const uint64_t now = platform::clockNow();
        if (seen != last) {
            last = seen;
            changed = now;
        }
        if (now - changed >= kSleepAfterClocks) {
            sleepNanos(kSleepStepNanos);
        } else if (now - begin >= kYieldAfterClocks) {
            sched_yield();
        }
        detail::watchKeyboard(now);
        if (abortRequested()) return status::kUserAbort;
        if (g_port->lost()) return status::kTimeout;
        const uint8_t ticks = static_cast<uint8_t>(now / platform::kClocksPerTick);
        if (static_cast<uint8_t>(ticks - start) >= kTimeoutTicks) return status::kTimeout;
    }
}

template <class Accept>
LinkStatus waitFor(Accept accept) {
    uint8_t seen = 0;
    return waitFor(accept, seen);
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
LinkStatus sendBit(bool one) {
    LinkStatus st = waitFor(bothHigh);
    if (st != status::kDone) return st;
    if (one) {
        writeData(kPullWire0);
        if ((st = waitFor(wire1Low)) != status::kDone) return st;
    } else {
        writeData(kPullWire1);
        if ((st = waitFor(wire0Low)) != status::kDone) return st;
    }
    writeData(kReleaseBoth);
    const uint64_t pauseEnd = platform::monotonicNanos() + platform::clocksToNanos(kBitPause);
    st = one ? waitFor(wire1High) : waitFor(wire0High);
    if (st != status::kDone) return st;
    while (platform::monotonicNanos() < pauseEnd) {
    }
    return status::kDone;
}

// 0 or 1, or -1 / -2.
int receiveBit() {
    uint8_t seen = 0;
    LinkStatus st = waitFor(anyLow, seen);
    if (st != status::kDone) return statusValue(st);
    int bit;
    // Only wire 0 low is a 1; wire 1 low, or both low, is a 0.
    if (seen == kWire1High) {
        bit = 1;
        writeData(kPullWire1);
        if ((st = waitFor(wire0High)) != status::kDone) return statusValue(st);
    } else {
        bit = 0;
        writeData(kPullWire0);
        if ((st = waitFor(wire1High)) != status::kDone) return statusValue(st);
    }
    writeData(kReleaseBoth);
    shortDelay(kBitPause);
    return bit;
}

}  // namespace

LinkStatus openPort(int16_t n) {
    // The port in use is given back first: a device this program still
    // holds could not be claimed again.
    closePort();
    auto backend = platform::openPortBackend(n);
    if (!backend) return status::kTimeout;
    g_savedData = backend->readData();
    g_port = std::move(backend);
    g_portNumber = n;
    releaseLines();
    return status::kDone;
}

void closePort() {
    if (!g_port) return;
    if (!g_port->lost()) g_port->writeData(g_port->dataAtClose(g_savedData));
    g_port->close();
    g_port.reset();
}

LinkStatus reopenLostPort() {
    if (g_port && !g_port->lost() && !g_port->replaced()) return status::kDone;
    if (g_portNumber == 0) return status::kTimeout;
    return openPort(g_portNumber);
}

void releaseLines() {
    if (g_port) writeData(kReleaseBoth);
}

// With no port open every transfer fails at once with -1: there is no peer
// that could answer.

LinkStatus sendByte(uint8_t b) {
    if (!g_port) return status::kTimeout;
    for (int i = 0; i < 8; ++i) {
        LinkStatus st = sendBit(((b >> i) & 1) != 0);
        if (st != status::kDone) return st;
    }
    ++g_bytesMoved;
    return status::kDone;
}

int16_t receiveByte() {
    if (!g_port) return statusValue(status::kTimeout);
    int value = 0;
    for (int i = 0; i < 8; ++i) {
        int bit = receiveBit();
        if (bit < 0) return static_cast<int16_t>(bit);
        value |= bit << i;
    }
    ++g_bytesMoved;
    return static_cast<int16_t>(value);
}

LinkStatus sendBytes(const uint8_t* buffer, uint16_t n) {
    if (!g_port) return status::kTimeout;
    shortDelay(kBlockPause);
    for (uint16_t i = 0; i < n; ++i) {
        if (abortRequested()) return status::kUserAbort;
        LinkStatus st = sendByte(buffer[i]);
        if (st != status::kDone) return st;
    }
    return status::kDone;
}

LinkStatus receiveBytes(uint8_t* buffer, uint16_t n) {
    if (!g_port) return status::kTimeout;
    for (uint16_t i = 0; i < n; ++i) {
        if (abortRequested()) return status::kUserAbort;
        int16_t b = receiveByte();
        if (b < 0) return statusFromValue(b);
        buffer[i] = static_cast<uint8_t>(b);
    }
    return status::kDone;
}

uint32_t bytesMoved() {
    return g_bytesMoved;
}

LinkStatus waitForPeer() {
    if (!g_port) return status::kTimeout;
    if (wires() != kBothHigh) return status::kDone;
    // The calculator's user may take minutes: show the screen as it is now,
    // spin a little, then sleep between readings so as not to hold a core.
    platform::presentScreen();
    const uint64_t start = platform::clockNow();
    for (;;) {
        if (wires() != kBothHigh) return status::kDone;
        const uint64_t now = platform::clockNow();
        if (now - start < kPeerSpinClocks) {
            detail::watchKeyboard(now);
        } else {
            detail::pumpKeyboardNow(now);
        }
        if (abortRequested()) return status::kUserAbort;
        if (g_port->lost()) return status::kTimeout;
        if (now - start >= kPeerSpinClocks) sleepNanos(kPeerSleepNanos);
    }
}

// A cable is taken as faulty when both wires stay low for the whole 90-clock
// pause while this end releases both: in the handshake the calculator pulls
// one wire at a time, so only a short or a miswired cable holds both low.
// Every other reading lets the transfer start (a missing cable cannot be told
// from an idle calculator, both read high).
LinkStatus checkCable() {
    if (!g_port) return status::kTimeout;
    const bool released = (g_port->readData() & kReleaseBoth) == kReleaseBoth;
    const uint64_t end = platform::monotonicNanos() + platform::clocksToNanos(kBlockPause);
    bool bothLow = true;
    do {
        if (wires() != 0) bothLow = false;
    } while (platform::monotonicNanos() < end);
    if (released && bothLow) return status::kTimeout;
    return status::kDone;
}

void resetLineDriver() {
    closePort();
    g_portNumber = 0;
    g_savedData = kReleaseBoth;
    detail::resetAbortState();
    removeKeyboardHook();
    restoreBreak();
}

}  // namespace korvex::link
