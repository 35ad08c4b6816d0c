#include "platform/terminal/abort_watch.h"

#include <atomic>

#include "platform/port/clock.h"
#include "platform/terminal/keyboard.h"

namespace korvex::platform {

namespace {

// Set from the main thread's waits and from the signal handlers (an
// operating system's interruption asks for the abort as Esc does), so they
// are process-wide atomics; tests may look at them from another thread.
std::atomic<bool> g_abortRequested{false};
std::atomic<bool> g_armed{false};
// When the key buffer is pumped next. There is one terminal, and so one key
// buffer, for the whole process: every wait (a link's, a printer's) paces its
// pumps on this one clock. Atomic, as two links may wait on two threads.
std::atomic<uint64_t> g_nextPump{0};

// Half a millisecond of clocks between two pumps of the key buffer.
constexpr uint64_t kPumpInterval = kClocksPerSecond / 2000;

// Runs whenever new keys have reached the buffer. While a job is armed
// every key is taken away before the program could read it, and Esc asks for
// the abort; otherwise the keys stay where they are.
void abortWatch(KeyBuffer& buffer) {
    if (!g_armed.load(std::memory_order_relaxed)) return;
    while (!buffer.empty()) {
        uint16_t key = buffer.front();
        // Only the Esc key itself: another key word that carries character
        // 27 (Ctrl+[ on some keyboards) is swallowed like any other key.
        if (key == keys::kEsc) {
            g_abortRequested.store(true, std::memory_order_relaxed);
        }
        buffer.pop();
    }
}

}  // namespace

void armAbort() {
    g_abortRequested.store(false, std::memory_order_relaxed);
    g_armed.store(true, std::memory_order_relaxed);
}

void disarmAbort() {
    g_abortRequested.store(false, std::memory_order_relaxed);
    g_armed.store(false, std::memory_order_relaxed);
}

void requestAbort() {
    if (g_armed.load(std::memory_order_relaxed))
        g_abortRequested.store(true, std::memory_order_relaxed);
}

bool abortRequested() {
    return g_abortRequested.load(std::memory_order_relaxed);
}

bool abortArmed() {
    return g_armed.load(std::memory_order_relaxed);
}

void installAbortWatch() {
    setKeyboardHook(&abortWatch);
}

void removeAbortWatch() {
    setKeyboardHook(nullptr);
}

void pumpKeyboardNow(uint64_t nowClocks) {
    pumpKeyboard();
    g_nextPump.store(nowClocks + kPumpInterval, std::memory_order_relaxed);
}

void watchKeyboard(uint64_t nowClocks) {
    if (nowClocks >= g_nextPump.load(std::memory_order_relaxed)) pumpKeyboardNow(nowClocks);
}

bool abortAsked() {
    // Without reading the clock: a printer asks once a line, and the next
    // watch of a link pumps again on its own time.
    pumpKeyboard();
    return abortRequested();
}

void resetAbortState() {
    disarmAbort();
    g_nextPump.store(0, std::memory_order_relaxed);
}

}  // namespace korvex::platform
