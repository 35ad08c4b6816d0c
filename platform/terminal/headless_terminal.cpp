/*
 * Plays the keyboard and screen of a test from two key queues. Scripted keys in keys_ are held
 * back until waitForInput releases one, while keys in typedNow_ reach the next pollKey at once and
 * go first. Feeders refill the queues on demand, one during waits and one during polls.
 */
#include "platform/terminal/headless_terminal.h"

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"

namespace korvex::platform {

HeadlessKeysExhausted::HeadlessKeysExhausted()
    : std::runtime_error("the scripted keys ran out while the program waits for a key") {}

HeadlessTerminal::HeadlessTerminal() = default;

void HeadlessTerminal::present(const VideoMemory& video) {
    ++presents_;
    lastPresented_ = video;
}

bool HeadlessTerminal::pollKey(uint16_t& keyWord) {
    if (typedNow_.empty() && pollFeeder_) {
        // Runs a copy, so that a feeder calling setPollFeeder does not destroy the function being
        // executed.
        PollFeeder feeder = pollFeeder_;
        feeder(*this);
    }
    if (!typedNow_.empty()) {
        keyWord = typedNow_.front();
        typedNow_.pop_front();
        return true;
    }
    // A scripted key is typed only once the program has waited for one, so
    // that flushing the buffer before a read never throws the script away.
    if (keys_.empty() || released_ == 0) return false;
    --released_;
    keyWord = keys_.front();
    keys_.pop_front();
    return true;
}

void HeadlessTerminal::waitForInput(int timeoutMs) {
    if (keys_.empty() && feeder_) {
        // A copy: the feeder may replace itself through setFeeder.
        Feeder feeder = feeder_;
        feeder(*this);
    }
    if (!keys_.empty()) {
        // Set, not added to: after two waits in a row a poll still gets one key, and the poll
        // after it returns false until the next wait.
        released_ = 1;
        return;
    }
    // A key already typed ends an endless wait too, since the next poll will find it.
    if (typedNow_.empty() && timeoutMs < 0) throw HeadlessKeysExhausted();
}

void HeadlessTerminal::pushTypedKey(uint16_t keyWord) {
    typedNow_.push_back(keyWord);
}

void HeadlessTerminal::pushTypedText(const std::string& text) {
    for (char c : text) {
        if (auto key = asciiKeyWord(static_cast<uint8_t>(c))) typedNow_.push_back(*key);
    }
}

// Marks and texts are queued in the same order, so taking one text for each mark polled keeps them
// paired.
void HeadlessTerminal::pushPaste(const std::string& text) {
    typedNow_.push_back(keys::kPastedText);
    pastes_.push_back(text);
}

std::string HeadlessTerminal::takePastedText() {
    if (pastes_.empty()) return {};
    std::string text = std::move(pastes_.front());
    pastes_.pop_front();
    return text;
}

void HeadlessTerminal::setBracketedPaste(bool on) {
    // Only a change from off to on counts; repeated requests while it is on do not.
    if (on && !bracketedPaste_) ++bracketedPasteStarts_;
    bracketedPaste_ = on;
}

void HeadlessTerminal::pushKeys(std::initializer_list<uint16_t> keyWords) {
    keys_.insert(keys_.end(), keyWords.begin(), keyWords.end());
}

void HeadlessTerminal::pushText(const std::string& text) {
    for (char c : text) {
        if (auto key = asciiKeyWord(static_cast<uint8_t>(c))) keys_.push_back(*key);
    }
}

void HeadlessTerminal::reset() {
    keys_.clear();
    typedNow_.clear();
    pastes_.clear();
    bracketedPaste_ = false;
    bracketedPasteStarts_ = 0;
    released_ = 0;
    feeder_ = nullptr;
    pollFeeder_ = nullptr;
    monochrome_ = false;
    bells_ = 0;
    presents_ = 0;
    lastPresented_ = {};
}

}  // namespace korvex::platform
