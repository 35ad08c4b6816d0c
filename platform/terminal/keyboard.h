// The keyboard buffer, as the BIOS kept it: keys decoded by the terminal
// backend are queued here as 16-bit key words (scan code * 256 + character
// code). A hook may be installed that sees the buffer every time new keys have
// been queued; the link's abort watch uses it to swallow keys during a
// transfer.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace korvex::platform {

class TerminalBackend;

// The functions below work on the keyboard of the terminal in use
// (terminal().keyboard()): each terminal has its own key buffer.

// Waits for a key (the screen is presented first) and removes it from the
// buffer. A pasted text waiting in the buffer is dropped unseen, with a short
// beep: a paste is for text fields only and never answers a menu or a box.
// The full-screen program has the terminal mark pastes for its whole run
// (TerminalBackend::setBracketedPaste), so that a paste reaches the program
// as a paste wherever it lands and never as typed keys.
void readKey(uint8_t& scan, uint8_t& ch);

// What a text field reads: a key, or a text pasted into the terminal.
struct FieldInput {
    bool isPaste = false;
    uint16_t key = 0;  // key word, when not a paste
    std::string text;  // a paste's characters, ASCII, control codes included
};

// Waits for the next key or pasted text the way readKey waits for a key, but
// takes what the buffer holds in the order it came: text fields keep keys
// typed ahead (a fast typist, a slow link and a paste all deliver keys in
// bursts) and do not call flushKeys.
void readFieldInput(FieldInput& input);

// 1 when a key is waiting, without removing it.
int keyAvailable();

// Removes every waiting key (and pasted text, with a short beep, as readKey
// drops it).
void flushKeys();

// Moves every key the terminal has ready into the buffer and runs the hook.
// Cheap; the link's busy waits call it often.
void pumpKeyboard();

// The buffer as the hook sees it.
class KeyBuffer {
  public:
    static constexpr int kCapacity = 64;
    bool empty() const { return head_ == tail_; }
    uint16_t front() const { return keys_[head_]; }
    void pop() { head_ = (head_ + 1) % kCapacity; }
    // A key that does not fit is dropped, as the BIOS did (it beeped).
    bool push(uint16_t key);
    void clear() { head_ = tail_ = 0; }
    // How many of the waiting keys are the given one.
    int count(uint16_t key) const;

  private:
    uint16_t keys_[kCapacity] = {};
    int head_ = 0;
    int tail_ = 0;
};

using KeyboardHook = void (*)(KeyBuffer& buffer);
void setKeyboardHook(KeyboardHook hook);  // nullptr removes it

// Forms the key value the screens test: the character code when non-zero
// (lower-case letters changed to upper case), otherwise scan code * 256.
uint16_t screenKey(uint8_t scan, uint8_t ch);

// readKey followed by screenKey.
uint16_t readScreenKey();

// Empties the buffer, removes the hook and forgets any termination already
// delivered. For tests and for a fresh start.
void resetKeyboard();

// The key buffer of one terminal, as the BIOS kept it, with the texts of the
// pastes in it, the hook that sees it, and how a termination request has
// been answered so far. Its terminal owns it; the free functions above are
// these members on the keyboard of the terminal in use.
class Keyboard {
  public:
    explicit Keyboard(TerminalBackend& terminal) : terminal_(terminal) {}
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    uint16_t nextKey(bool takePastes, std::string& pasted);
    bool keyAvailable();
    void flush();
    void pump();
    void setHook(KeyboardHook hook) { hook_ = hook; }
    void reset();

  private:
    void matchPastes();
    void queueKey(uint16_t key, std::string pasted = {});
    uint16_t terminationKey();

    TerminalBackend& terminal_;
    KeyBuffer buffer_;
    KeyboardHook hook_ = nullptr;
    // The texts of the kPastedText marks in the buffer, oldest first.
    std::deque<std::string> pastes_;
    // How many times a termination request has been answered, and whether
    // the Esc that aborts a running transfer has been queued.
    int terminationDeliveries_ = 0;
    bool terminationEscQueued_ = false;
};

// Key words (full BIOS form) of the keys the program tests.
namespace keys {
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kF1 = 0x3B00;
constexpr uint16_t kF2 = 0x3C00;
constexpr uint16_t kF3 = 0x3D00;
constexpr uint16_t kF4 = 0x3E00;
constexpr uint16_t kF5 = 0x3F00;
constexpr uint16_t kF6 = 0x4000;
constexpr uint16_t kF7 = 0x4100;
constexpr uint16_t kF8 = 0x4200;
constexpr uint16_t kF9 = 0x4300;
constexpr uint16_t kF10 = 0x4400;
constexpr uint16_t kHome = 0x4700;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kPgUp = 0x4900;
constexpr uint16_t kLeft = 0x4B00;
constexpr uint16_t kRight = 0x4D00;
constexpr uint16_t kEnd = 0x4F00;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kPgDn = 0x5100;
constexpr uint16_t kIns = 0x5200;
constexpr uint16_t kDel = 0x5300;
// Not a key of any keyboard: readKey delivers it once the process has been
// asked to end (SIGTERM, SIGHUP), so that the main loop takes its normal
// shut-down path. Its character code is 0, so screenKey gives the same value
// and no code that takes characters can mistake it for one. readKey then
// delivers kTerminateKey and kEsc by turns (kEsc lets a screen that does not
// know kTerminateKey back out towards the main loop), and any keys still
// typed are dropped.
constexpr uint16_t kTerminateKey = 0xFF00;
// Not a key either: the mark a pasted text leaves in the buffer, in its place
// among the keys. The text itself is kept beside the buffer; readFieldInput
// gives both, readKey drops both. Its character code is 0, so nothing that
// takes characters can mistake it for one.
constexpr uint16_t kPastedText = 0xFE00;
// A printable character as the keyboard delivers it (the scan code does not
// matter to the program for these).
constexpr uint16_t ch(char c) {
    return static_cast<uint8_t>(c);
}
}  // namespace keys

// Screen key values (screenKey) of the keys that have a character: the
// character code alone. Keys without one compare as their key word above.
namespace screen_keys {
constexpr uint16_t kEnter = 13;
constexpr uint16_t kEsc = 27;
}  // namespace screen_keys

}  // namespace korvex::platform
