// The bare terminal under the screen rig: all run-wide state put back as
// before start-up (app::resetRunState) before and after each test, a headless
// terminal that scripted keys are pushed into, and the display set up
// (ui::initDisplay) with nothing on it. Only the tests of the window layer
// itself (the windows, menus and bars that start-up is built from) use it
// alone; everything that runs over the program's screens uses the screen rig
// (screen_rig.h), which brings the program up on this terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/files/files.h"
#include "platform/terminal/headless_terminal.h"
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

  private:
    // The test's own file layer, on the file system of the one before (a
    // fault double stays in place), asking the disk-error dialog as the
    // program's start-up has it ask.
    korvex::platform::Files files_{korvex::platform::fileSystem(), &korvex::ui::DiskErrorDialog};
    const korvex::platform::FilesInUse filesInUse_{files_};
    korvex::platform::HeadlessTerminal terminal_;
};
