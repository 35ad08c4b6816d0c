// The bare terminal under the screen rig: all run-wide state put back as
// before start-up (app::resetRunState) before and after each test, a headless
// terminal that scripted keys are pushed into, and a desktop of the test's own
// on it with the display set up (ui::initDisplay) and nothing on it. Only the tests of the window
// layer itself (the windows, menus and bars that start-up is built from) use it alone; everything
// that runs over the program's screens uses the screen rig (screen_rig.h), which brings the program
// up on this terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/files.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/video_memory.h"
#include "ui/desktop.h"
#include "ui/disk_error_dialog.h"

// In the global namespace, so that tests inside korvex:: still see ::testing.
class UiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // len characters of screen row `row` from column `col` (clipped to the row).
    std::string screenText(int col, int row, int len) const;
    uint8_t attrAt(int col, int row) const;
    korvex::platform::HeadlessTerminal& headless() { return terminal_; }
    // The test's desktop: what everything in ui/ draws on.
    korvex::ui::Desktop& desktop() { return *desktop_; }
    const korvex::ui::Desktop& desktop() const { return *desktop_; }
    // A new desktop with no windows in place of the test's, on the same
    // screen (which keeps what was drawn on it); for the tests of the window
    // layer itself, not under the screen rig, whose run holds the first.
    void renewDesktop();

  private:
    // The disk-error dialog on the test's desktop, as the program's start-up
    // has the file layer ask it.
    class DialogOnDesktop final : public korvex::platform::DiskErrorPrompt {
      public:
        explicit DialogOnDesktop(UiTest& test) : test_(test) {}
        int16_t ask(int16_t reportOnly) override {
            return korvex::ui::DiskErrorDialog(test_.desktop(), reportOnly);
        }

      private:
        UiTest& test_;
    };

    korvex::platform::HeadlessTerminal terminal_;
    std::unique_ptr<korvex::ui::Desktop> desktop_ =
        std::make_unique<korvex::ui::Desktop>(terminal_.video(), terminal_);
    DialogOnDesktop question_{*this};
    // The test's own file layer, on the file system of the one before (a
    // fault double stays in place), asking the dialog.
    korvex::platform::Files files_{korvex::platform::fileSystem(), &question_};
    const korvex::platform::FilesInUse filesInUse_{files_};
};
