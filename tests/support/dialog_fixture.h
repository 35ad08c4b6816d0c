// Fixture for the box and dialog tests of ui/: the screen fixture with the box
// windows created over a desktop of dots, the cursor hidden as at start-up,
// and the key script (key_script.h). Tests of a whole screen use the screen
// rig (screen_rig.h) instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "tests/support/key_script.h"
#include "tests/support/ui_fixture.h"
#include "ui/box_windows.h"
#include "ui/choice_dialogs.h"
#include "ui/window.h"

namespace korvex::dialog_test {

using korvex::testing::operator+;
using korvex::testing::Snapshot;
using korvex::testing::typed;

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
    void script(std::vector<uint16_t> keys) { keys_.start(headless(), std::move(keys)); }

    // The screen at the wait for key i of the script.
    const Snapshot& wait(size_t i) const { return keys_.wait(i); }
    size_t waits() const { return keys_.waitCount(); }
    size_t keysTyped() const { return keys_.keysTyped(); }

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
    korvex::testing::KeyScript keys_;
};

}  // namespace korvex::dialog_test
