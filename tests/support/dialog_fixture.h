// Fixture for the box and dialog tests: the screen fixture with the box
// windows created, the desktop captured and the cursor hidden as at start-up,
// and a key script that is typed one key per wait while the screen is kept as
// it was at every wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"
#include "tests/support/ui_fixture.h"
#include "ui/box_windows.h"
#include "ui/choice_dialogs.h"
#include "ui/window.h"

namespace korvex::dialog_test {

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
};

class DialogTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::resetRememberedChoices();
        // A desktop of dots, so that a box taken down is seen to give the
        // cells back.
        ui::fillScreen(0, 0, 79, 24, ui::LIGHTGRAY, ui::BLACK, '.');
        ASSERT_GT(ui::captureDesktop(80, 25), 0);
        ASSERT_EQ(ui::createBoxWindows(), 0);
        ui::hideCursor();
    }

    // Types script one key per wait, keeping the screen of each wait (waits
    // after the script has run out are kept too, then the run ends with
    // HeadlessKeysExhausted).
    void script(std::vector<uint16_t> keys) {
        keys_ = std::move(keys);
        next_ = 0;
        waits_.clear();
        headless().setFeeder([this](platform::HeadlessTerminal& t) {
            waits_.push_back(Snapshot{platform::videoMemory()});
            if (next_ >= keys_.size()) return false;
            t.pushKey(keys_[next_++]);
            return true;
        });
    }

    // The screen at the wait for key i of the script.
    const Snapshot& wait(size_t i) const { return waits_.at(i); }
    size_t waits() const { return waits_.size(); }
    size_t keysTyped() const { return next_; }

    // True when the screen shows the desktop's dots over the whole rectangle.
    bool desktopShown(int left, int top, int width, int height) const {
        for (int r = top; r < top + height; ++r) {
            if (screenText(left, r, width) != std::string(static_cast<size_t>(width), '.')) {
                return false;
            }
        }
        return true;
    }

    // Attribute bytes of the colour pairs the boxes use.
    static uint8_t attr(int16_t fg, int16_t bg) { return static_cast<uint8_t>(fg + bg * 16); }

  private:
    std::vector<uint16_t> keys_;
    size_t next_ = 0;
    std::vector<Snapshot> waits_;
};

}  // namespace korvex::dialog_test
