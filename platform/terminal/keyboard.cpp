#include "platform/terminal/keyboard.h"

#include <chrono>
#include <thread>

#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"

namespace korvex::platform {

namespace {

KeyBuffer g_buffer;
KeyboardHook g_hook = nullptr;

// How many times readKey has answered a termination request, and whether the
// Esc that aborts a running transfer has been queued.
int g_terminationDeliveries = 0;
bool g_terminationEscQueued = false;

// Once a screen has ignored both kTerminateKey and Esc a few times, each
// further answer waits this long so that such a screen cannot spin.
constexpr auto kTerminationPace = std::chrono::milliseconds(50);

void queueKey(uint16_t key) {
    // A full buffer drops the key and beeps, as the BIOS did.
    if (!g_buffer.push(key)) terminal().bell();
    // The hook sees the buffer after every stored key, as an interrupt
    // handler chained behind the BIOS would.
    if (g_hook) g_hook(g_buffer);
}

uint16_t terminationKey() {
    if (g_terminationDeliveries >= 4) std::this_thread::sleep_for(kTerminationPace);
    const uint16_t key = g_terminationDeliveries % 2 == 0 ? keys::kTerminateKey : keys::kEsc;
    ++g_terminationDeliveries;
    return key;
}

}  // namespace

bool KeyBuffer::push(uint16_t key) {
    const int next = (tail_ + 1) % kCapacity;
    if (next == head_) return false;
    keys_[tail_] = key;
    tail_ = next;
    return true;
}

void pumpKeyboard() {
    uint16_t key = 0;
    while (terminal().pollKey(key)) queueKey(key);
    if (terminationRequested() && !g_terminationEscQueued) {
        // Lets an armed transfer abort the way Esc aborts it.
        g_terminationEscQueued = true;
        queueKey(keys::kEsc);
    }
}

void readKey(uint8_t& scan, uint8_t& ch) {
    presentScreen();
    uint16_t key = 0;
    for (;;) {
        pumpKeyboard();
        if (terminationRequested()) {
            g_buffer.clear();
            key = terminationKey();
            break;
        }
        if (!g_buffer.empty()) {
            key = g_buffer.front();
            g_buffer.pop();
            break;
        }
        terminal().waitForInput(-1);
    }
    scan = static_cast<uint8_t>(key >> 8);
    ch = static_cast<uint8_t>(key & 0xFF);
}

int keyAvailable() {
    pumpKeyboard();
    return terminationRequested() || !g_buffer.empty() ? 1 : 0;
}

void flushKeys() {
    pumpKeyboard();
    g_buffer.clear();
}

void setKeyboardHook(KeyboardHook hook) {
    g_hook = hook;
}

uint16_t screenKey(uint8_t scan, uint8_t ch) {
    if (ch != 0) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
        return ch;
    }
    return static_cast<uint16_t>(scan << 8);
}

uint16_t readScreenKey() {
    uint8_t scan = 0;
    uint8_t ch = 0;
    readKey(scan, ch);
    return screenKey(scan, ch);
}

void resetKeyboard() {
    g_buffer.clear();
    g_hook = nullptr;
    g_terminationDeliveries = 0;
    g_terminationEscQueued = false;
}

}  // namespace korvex::platform
