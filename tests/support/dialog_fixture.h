// Fixture for the box and dialog tests of ui/ and of the engines that open a
// dialog: the screen rig (screen_rig.h), so a dialog opens over the main
// screen exactly as the program's start-up left it, with the box windows that
// start-up made. On top of the rig: whether a rectangle shows the desktop
// again (a box taken down gives its cells back) and the attribute byte of a
// colour pair.
#pragma once

#include <cstdint>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_rig.h"
#include "ui/box_windows.h"
#include "ui/choice_dialogs.h"
#include "ui/window.h"

namespace korvex::dialog_test {

using korvex::testing::operator+;
using korvex::testing::Snapshot;
using korvex::testing::typed;

class DialogTest : public korvex::testing::ScreenRig {
  protected:
    // True when every cell of the rectangle, character and attribute, is as
    // start-up painted it: no box covers it, or a box taken down has given
    // the cells back. On the screen now, or on one kept at a wait.
    bool desktopShown(int left, int top, int width, int height) const {
        return desktopShown(Snapshot{platform::videoMemory()}, left, top, width, height);
    }
    bool desktopShown(const Snapshot& screen, int left, int top, int width, int height) const {
        for (int r = top; r < top + height; ++r) {
            for (int c = left; c < left + width; ++c) {
                if (screen.text(c, r, 1) != startScreen().text(c, r, 1)) return false;
                if (screen.attr(c, r) != startScreen().attr(c, r)) return false;
            }
        }
        return true;
    }

    // Attribute bytes of the colour pairs the boxes use.
    static uint8_t attr(int fg, int bg) { return static_cast<uint8_t>(fg + bg * 16); }
};

}  // namespace korvex::dialog_test
