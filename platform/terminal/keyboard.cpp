#include "platform/terminal/keyboard.h"

#include <chrono>
#include <deque>
#include <string>
#include <thread>

#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"

namespace korvex::platform {

namespace {

KeyBuffer g_buffer;
KeyboardHook g_hook = nullptr;
// The texts of the kPastedText marks in the buffer, oldest first.
std::deque<std::string> g_pastes;

// How many times readKey has answered a termination request, and whether the
// Esc that aborts a running transfer has been queued.
int g_terminationDeliveries = 0;
bool g_terminationEscQueued = false;

// Once a screen has ignored both kTerminateKey and Esc a few times, each
// further answer waits this long so that such a screen cannot spin.
constexpr auto kTerminationPace = std::chrono::milliseconds(50);

// Keeps one text for each paste mark still in the buffer: the hook and a
// clear take marks away from the front only, so the texts that lost their
// mark are the oldest.
void matchPastes() {
    const auto marks = static_cast<std::size_t>(g_buffer.count(keys::kPastedText));
    while (g_pastes.size() > marks) g_pastes.pop_front();
}

void queueKey(uint16_t key, std::string pasted = {}) {
    if (g_buffer.push(key)) {
        if (key == keys::kPastedText) g_pastes.push_back(std::move(pasted));
    } else {
        // A full buffer drops the key and beeps, as the BIOS did.
        terminal().bell();
    }
    // The hook sees the buffer after every stored key, as an interrupt
    // handler chained behind the BIOS would.
    if (g_hook) {
        g_hook(g_buffer);
        matchPastes();
    }
}

uint16_t terminationKey() {
    if (g_terminationDeliveries >= 4) std::this_thread::sleep_for(kTerminationPace);
    const uint16_t key = g_terminationDeliveries % 2 == 0 ? keys::kTerminateKey : keys::kEsc;
    ++g_terminationDeliveries;
    return key;
}

}  // namespace

int KeyBuffer::count(uint16_t key) const {
    int n = 0;
    for (int i = head_; i != tail_; i = (i + 1) % kCapacity) {
        if (keys_[i] == key) ++n;
    }
    return n;
}

bool KeyBuffer::push(uint16_t key) {
    const int next = (tail_ + 1) % kCapacity;
    if (next == head_) return false;
    keys_[tail_] = key;
    tail_ = next;
    return true;
}

void pumpKeyboard() {
    terminal().notifyPoll();
    uint16_t key = 0;
    while (terminal().pollKey(key)) {
        if (key == keys::kPastedText) {
            queueKey(key, terminal().takePastedText());
        } else {
            queueKey(key);
        }
    }
    if (terminationRequested() && !g_terminationEscQueued) {
        // Lets an armed transfer abort the way Esc aborts it.
        g_terminationEscQueued = true;
        queueKey(keys::kEsc);
    }
}

namespace {

// Waits for the next key word; a paste mark comes with its text, or, when
// pastes are not wanted, is dropped with it.
uint16_t nextKey(bool takePastes, std::string& pasted) {
    presentScreen();
    for (;;) {
        pumpKeyboard();
        if (terminationRequested()) {
            g_buffer.clear();
            g_pastes.clear();
            return terminationKey();
        }
        if (!g_buffer.empty()) {
            const uint16_t key = g_buffer.front();
            g_buffer.pop();
            if (key != keys::kPastedText) return key;
            if (!g_pastes.empty()) {
                pasted = std::move(g_pastes.front());
                g_pastes.pop_front();
            }
            if (takePastes) return key;
            // No text field is open to take it.
            terminal().bell();
            continue;
        }
        terminal().waitForInput(-1);
    }
}

}  // namespace

void readKey(uint8_t& scan, uint8_t& ch) {
    std::string dropped;
    const uint16_t key = nextKey(false, dropped);
    scan = static_cast<uint8_t>(key >> 8);
    ch = static_cast<uint8_t>(key & 0xFF);
}

void readFieldInput(FieldInput& input) {
    input.text.clear();
    input.key = nextKey(true, input.text);
    input.isPaste = input.key == keys::kPastedText;
}

int keyAvailable() {
    pumpKeyboard();
    return terminationRequested() || !g_buffer.empty() ? 1 : 0;
}

void flushKeys() {
    pumpKeyboard();
    if (g_buffer.count(keys::kPastedText) > 0) terminal().bell();
    g_buffer.clear();
    g_pastes.clear();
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
    g_pastes.clear();
    g_hook = nullptr;
    g_terminationDeliveries = 0;
    g_terminationEscQueued = false;
}

}  // namespace korvex::platform
