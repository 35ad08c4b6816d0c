// The one key script of the screen tests: keys typed into the headless
// terminal one per wait, with the screen kept as it was at every wait.
//
//   KeyScript keys;
//   keys.start(terminal, {keys::kF1, keys::kEnter, 'X'});
//   ... run the screen ...
//   keys.wait(1).text(col, row, len);   // the screen when the second key was asked for
//
// A wait after the script has run out is kept too; the program then reads
// HeadlessKeysExhausted (see headless_terminal.h), which ends the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/video_memory.h"

namespace korvex::testing {

// Key words for a string of printable characters, as a US keyboard types them.
inline std::vector<uint16_t> typed(const std::string& text) {
    std::vector<uint16_t> words;
    for (char c : text) {
        if (auto word = platform::asciiKeyWord(static_cast<uint8_t>(c))) words.push_back(*word);
    }
    return words;
}

inline std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A screen as it was when the program waited for a key.
struct Snapshot {
    platform::VideoMemory video;

    operator const platform::VideoMemory&() const { return video; }

    std::string text(int col, int row, int len) const {
        std::string s;
        for (int c = col; c < col + len && c < platform::kScreenCols; ++c) {
            s.push_back(static_cast<char>(video.bytes[(row * platform::kScreenCols + c) * 2]));
        }
        return s;
    }
    uint8_t attr(int col, int row) const {
        return video.bytes[(row * platform::kScreenCols + col) * 2 + 1];
    }
    // True when every cell of the run has the attribute.
    bool attrRun(int col, int row, int len, uint8_t a) const {
        for (int c = col; c < col + len; ++c) {
            if (attr(c, row) != a) return false;
        }
        return true;
    }
    bool cursorShown() const { return (video.cursorStart & 0x20) == 0; }
    // True when the text appears anywhere on the screen.
    bool shows(const std::string& wanted) const {
        for (int row = 0; row < platform::kScreenRows; ++row) {
            if (text(0, row, platform::kScreenCols).find(wanted) != std::string::npos) return true;
        }
        return false;
    }
};

class KeyScript {
  public:
    // Types keys into terminal, one per wait. onWait, when given, runs at
    // every wait before the key is typed, with the wait's index (for what a
    // user does between keys, such as deleting a file).
    void start(platform::HeadlessTerminal& terminal, std::vector<uint16_t> keys,
               std::function<void(size_t)> onWait = nullptr) {
        keys_ = std::move(keys);
        next_ = 0;
        waits_.clear();
        onWait_ = std::move(onWait);
        terminal.setFeeder([this](platform::HeadlessTerminal& t) {
            waits_.push_back(Snapshot{platform::videoMemory()});
            if (onWait_) onWait_(waits_.size() - 1);
            if (next_ >= keys_.size()) return false;
            t.pushKey(keys_[next_++]);
            return true;
        });
    }

    // The screen at the wait for key i of the script.
    const Snapshot& wait(size_t i) const { return waits_.at(i); }
    const std::vector<Snapshot>& waits() const { return waits_; }
    size_t waitCount() const { return waits_.size(); }
    size_t keysTyped() const { return next_; }

  private:
    std::vector<uint16_t> keys_;
    size_t next_ = 0;
    std::vector<Snapshot> waits_;
    std::function<void(size_t)> onWait_;
};

}  // namespace korvex::testing
