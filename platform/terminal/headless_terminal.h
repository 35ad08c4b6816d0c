// A terminal for tests: keys come from a script, the screen is only counted
// and kept. When the program waits for a key and none is queued, the feeder
// runs (it may read the video memory model and push the next keys); when there
// is no feeder or it says the script is over, the wait throws
// HeadlessKeysExhausted, so a test whose script does not fit the screens fails
// at once instead of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"

namespace korvex::platform {

struct HeadlessKeysExhausted : std::runtime_error {
    HeadlessKeysExhausted();
};

class HeadlessTerminal : public TerminalBackend {
  public:
    // Returns false when the script is over.
    using Feeder = std::function<bool(HeadlessTerminal&)>;

    HeadlessTerminal();

    void present(const VideoMemory& video) override;
    void bell() override { ++bells_; }
    bool monochrome() const override { return monochrome_; }
    bool pollKey(uint16_t& keyWord) override;
    // Runs the feeder when no key is queued. With no limit (-1) and no key
    // after the feeder, throws HeadlessKeysExhausted; a timed wait just
    // returns.
    void waitForInput(int timeoutMs) override;

    void pushKey(uint16_t keyWord) { keys_.push_back(keyWord); }
    void pushKeys(std::initializer_list<uint16_t> keyWords);
    // Each character as the key word a US keyboard gives it ('\r' and '\n'
    // are Enter, '\x1b' Esc); bytes without a key are skipped.
    void pushText(const std::string& text);
    void setFeeder(Feeder feeder) { feeder_ = std::move(feeder); }

    // Keys of pushKey, pushKeys and pushText are typed one at a time, each
    // only when the program waits for a key (waitForInput), as a user types
    // after looking at the screen: flushKeys before a read never loses them.
    // A key pushed with pushTypedKey is typed already and reaches the next
    // poll of the keyboard, also during a transfer (where the program polls
    // without waiting); the poll feeder runs at every poll while no such key
    // is pending and may push one, e.g. once the other end of a cable has
    // reached a given point.
    void pushTypedKey(uint16_t keyWord);
    // Each character of text as pushTypedKey: a burst of keys all typed at
    // once, as a fast typist, a slow link or a paste into a terminal that
    // does not mark pastes delivers them.
    void pushTypedText(const std::string& text);
    // A paste the terminal marked (bracketed paste): one kPastedText key
    // word, typed at once like pushTypedKey, whose text takePastedText then
    // gives. Any bytes may be in text; the decoder would have left only ASCII.
    void pushPaste(const std::string& text);
    std::string takePastedText() override;
    void setBracketedPaste(bool on) override;
    // Whether the program has asked for marked pastes, and how often it has
    // switched them on.
    bool bracketedPaste() const { return bracketedPaste_; }
    int bracketedPasteStarts() const { return bracketedPasteStarts_; }
    using PollFeeder = std::function<void(HeadlessTerminal&)>;
    void setPollFeeder(PollFeeder feeder) { pollFeeder_ = std::move(feeder); }
    void setMonochrome(bool monochrome) { monochrome_ = monochrome; }

    int bells() const { return bells_; }
    int presents() const { return presents_; }
    std::size_t pendingKeys() const { return keys_.size() + typedNow_.size(); }
    // The model as it was at the last present().
    const VideoMemory& lastPresented() const { return lastPresented_; }

    // Back to the freshly built state: no keys, no feeder, colour, counters 0.
    void reset();

  private:
    std::deque<uint16_t> keys_;
    std::deque<uint16_t> typedNow_;
    std::deque<std::string> pastes_;
    bool bracketedPaste_ = false;
    int bracketedPasteStarts_ = 0;
    int released_ = 0;
    Feeder feeder_;
    PollFeeder pollFeeder_;
    bool monochrome_ = false;
    int bells_ = 0;
    int presents_ = 0;
    VideoMemory lastPresented_ = {};
};

}  // namespace korvex::platform
