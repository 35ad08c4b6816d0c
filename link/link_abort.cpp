// The Esc abort: armAbort/disarmAbort, the keyboard hook that swallows keys
// while a transfer is armed, and the pumping of the key buffer from inside the
// link's waits.
//
// All terminal input is read on the thread that runs the transfer, which is
// the program's main thread: the terminal library is not thread-safe, so
// instead of a reader thread decoding keys behind its back, the waits poll the
// terminal themselves (pumpKeyboard) every half millisecond, checked on the
// clock. The hook then runs on that same thread; the flags are atomics only so
// that tests may look at them from another thread.

#include <atomic>

#include "link/line_driver.h"
#include "link/link_abort_watch.h"
#include "platform/port/clock.h"
#include "platform/terminal/keyboard.h"

namespace korvex::link {

namespace {

std::atomic<bool> g_abortRequested{false};
std::atomic<bool> g_linkArmed{false};
uint64_t g_nextPump = 0;

// Half a millisecond of clocks between two pumps of the key buffer.
constexpr uint64_t kPumpInterval = platform::kClocksPerSecond / 2000;

// Runs whenever new keys have reached the buffer. While a transfer is armed
// every key is taken away before the program could read it, and Esc asks for
// the abort; otherwise the keys stay where they are.
void abortWatch(platform::KeyBuffer& buffer) {
    if (!g_linkArmed.load(std::memory_order_relaxed)) return;
    while (!buffer.empty()) {
        uint16_t key = buffer.front();
        // Only the Esc key itself: another key word that carries character
        // 27 (Ctrl+[ on some keyboards) is swallowed like any other key.
        if (key == platform::keys::kEsc) {
            g_abortRequested.store(true, std::memory_order_relaxed);
        }
        buffer.pop();
    }
}

}  // namespace

void armAbort() {
    g_abortRequested.store(false, std::memory_order_relaxed);
    g_linkArmed.store(true, std::memory_order_relaxed);
}

void disarmAbort() {
    g_abortRequested.store(false, std::memory_order_relaxed);
    g_linkArmed.store(false, std::memory_order_relaxed);
}

void requestAbort() {
    if (g_linkArmed.load(std::memory_order_relaxed))
        g_abortRequested.store(true, std::memory_order_relaxed);
}

bool abortRequested() {
    return g_abortRequested.load(std::memory_order_relaxed);
}

bool linkArmed() {
    return g_linkArmed.load(std::memory_order_relaxed);
}

void installKeyboardHook() {
    platform::setKeyboardHook(&abortWatch);
}

void removeKeyboardHook() {
    platform::setKeyboardHook(nullptr);
}

namespace detail {

void pumpKeyboardNow(uint64_t nowClocks) {
    platform::pumpKeyboard();
    g_nextPump = nowClocks + kPumpInterval;
}

void watchKeyboard(uint64_t nowClocks) {
    if (nowClocks >= g_nextPump) pumpKeyboardNow(nowClocks);
}

void resetAbortState() {
    disarmAbort();
    g_nextPump = 0;
}

}  // namespace detail

void resetLineDriver() {
    detail::resetAbortState();
    removeKeyboardHook();
    restoreBreak();
}

}  // namespace korvex::link
