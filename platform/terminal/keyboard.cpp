#include "platform/terminal/keyboard.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"

namespace korvex::platform {

namespace {

// Once a screen has ignored both kTerminateKey and Esc a few times, each
// further answer waits this long so that such a screen cannot spin.
constexpr auto kTerminationPace = std::chrono::milliseconds(50);

Keyboard& keyboard() {
    return terminal().keyboard();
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

// Keeps one text for each paste mark still in the buffer: the hook and a
// clear take marks away from the front only, so the texts that lost their
// mark are the oldest.
void Keyboard::matchPastes() {
    const auto marks = static_cast<std::size_t>(buffer_.count(keys::kPastedText));
    while (pastes_.size() > marks) pastes_.pop_front();
}

void Keyboard::queueKey(uint16_t key, std::string pasted) {
    if (buffer_.push(key)) {
        if (key == keys::kPastedText) pastes_.push_back(std::move(pasted));
    } else {
        // A full buffer drops the key and beeps, as the BIOS did.
        terminal_.bell();
    }
    // The hook sees the buffer after every stored key, as an interrupt
    // handler chained behind the BIOS would.
    if (hook_) {
        hook_(buffer_);
        matchPastes();
    }
}

uint16_t Keyboard::terminationKey() {
    if (terminationDeliveries_ >= 4) std::this_thread::sleep_for(kTerminationPace);
    const uint16_t key = terminationDeliveries_ % 2 == 0 ? keys::kTerminateKey : keys::kEsc;
    ++terminationDeliveries_;
    return key;
}

void Keyboard::pump() {
    terminal_.notifyPoll();
    uint16_t key = 0;
    while (terminal_.pollKey(key)) {
        if (key == keys::kPastedText) {
            queueKey(key, terminal_.takePastedText());
        } else {
            queueKey(key);
        }
    }
    if (terminationRequested() && !terminationEscQueued_) {
        // Lets an armed transfer abort the way Esc aborts it.
        terminationEscQueued_ = true;
        queueKey(keys::kEsc);
    }
}

// Waits for the next key word; a paste mark comes with its text, or, when
// pastes are not wanted, is dropped with it.
uint16_t Keyboard::nextKey(bool takePastes, std::string& pasted) {
    presentScreen();
    for (;;) {
        pump();
        if (terminationRequested()) {
            buffer_.clear();
            pastes_.clear();
            return terminationKey();
        }
        if (!buffer_.empty()) {
            const uint16_t key = buffer_.front();
            buffer_.pop();
            if (key != keys::kPastedText) return key;
            if (!pastes_.empty()) {
                pasted = std::move(pastes_.front());
                pastes_.pop_front();
            }
            if (takePastes) return key;
            // No text field is open to take it.
            terminal_.bell();
            continue;
        }
        terminal_.waitForInput(-1);
    }
}

bool Keyboard::keyAvailable() {
    pump();
    return terminationRequested() || !buffer_.empty();
}

void Keyboard::flush() {
    pump();
    if (buffer_.count(keys::kPastedText) > 0) terminal_.bell();
    buffer_.clear();
    pastes_.clear();
}

void Keyboard::reset() {
    buffer_.clear();
    pastes_.clear();
    hook_ = nullptr;
    terminationDeliveries_ = 0;
    terminationEscQueued_ = false;
}

void pumpKeyboard() {
    keyboard().pump();
}

void readKey(uint8_t& scan, uint8_t& ch) {
    std::string dropped;
    const uint16_t key = keyboard().nextKey(false, dropped);
    scan = static_cast<uint8_t>(key >> 8);
    ch = static_cast<uint8_t>(key & 0xFF);
}

void readFieldInput(FieldInput& input) {
    input.text.clear();
    input.key = keyboard().nextKey(true, input.text);
    input.isPaste = input.key == keys::kPastedText;
}

int keyAvailable() {
    return keyboard().keyAvailable() ? 1 : 0;
}

void flushKeys() {
    keyboard().flush();
}

void setKeyboardHook(KeyboardHook hook) {
    keyboard().setHook(hook);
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
    keyboard().reset();
}

}  // namespace korvex::platform
