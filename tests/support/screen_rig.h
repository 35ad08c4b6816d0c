// The screen rig: the one way a test brings the program up. The program is
// started by its own start-up (app::startUp, not a copy of it) on the headless
// terminal, in a fresh data directory, ready for a test to call one screen's,
// dialog's or flow's entry point and type keys at it. Every test that runs
// over the program's screens builds on it (the dialog and list fixtures,
// dialog_fixture.h and list_fixture.h, add only readers on top):
//
//   class PrintScreenTest : public korvex::testing::ScreenRig {};
//
//   TEST_F(PrintScreenTest, Something) {
//       writeVarFile("DEMO.47G", ...);              // files in the data directory
//       script({keys::kEnter, 'X', keys::kEsc});    // one key per wait
//       EXPECT_EQ(print::printScreen(), 0);         // the screen under test
//       EXPECT_TRUE(wait(1).shows("Done"));         // the screen at the second wait
//   }
//
// What SetUp does, in order: every run-wide state reset (app::resetRunState);
// a scratch directory made current (it is the start-up and data directory);
// every port pointed at nothing, or LPT1 at a fresh virtual cable when the
// derived fixture calls useCable() in its constructor; then app::startUp with
// the arguments of args() (none by default). After it the main screen is the
// desktop (kept in startScreen()), the pull-downs, list and box windows exist,
// the cursor is hidden, the link hooks and the disk-error handling are in,
// and settings().portReady says whether LPT1 opened. TearDown runs
// app::shutDown and puts everything back.
//
// The interface, all of it:
//   useCable(), args()          what the start-up is given (see above)
//   script(keys, onWait)        keys typed one per wait (key_script.h)
//   wait(i), waits(),           the screen at the wait for key i, how many
//   keysTyped()                 waits there were, how many keys were typed
//   startScreen()               the screen as start-up left it
//   dir(), cablePath()          the data directory; the cable file
//   line()                      the link start-up opened, for the link screens
//   settings()                  the run's settings start-up made, for the
//                               screens that read or change them
//   remembered()                the dialog choices the run remembers, for the
//                               screens that ask (one per test, as one per run)
//   screenText(), attrAt(),     the screen model now, and the headless
//   headless()                  terminal (ui_fixture.h)
//
// With useCable(), cablePath() names the cable file: the simulated
// calculator's end attaches to it (send_fixture.h runs one on a thread of its
// own, behind a tap that keeps every byte it receives).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "link/line.h"
#include "tests/support/cable_view.h"
#include "tests/support/key_script.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_fixture.h"
#include "ui/choice_dialogs.h"

namespace korvex::testing {

class ScreenRig : public UiTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Call in the derived fixture's constructor: LPT1 on a virtual cable.
    void useCable() { wantCable_ = true; }
    // Arguments given to the start-up (argv[0] is added).
    virtual std::vector<std::string> args() const { return {}; }

    // Types keys one per wait (key_script.h).
    void script(std::vector<uint16_t> keys, std::function<void(size_t)> onWait = nullptr) {
        keys_.start(headless(), std::move(keys), std::move(onWait));
    }
    const Snapshot& wait(size_t i) const { return keys_.wait(i); }
    size_t waits() const { return keys_.waitCount(); }
    size_t keysTyped() const { return keys_.keysTyped(); }

    // The screen as app::startUp left it: the desktop a box is drawn over.
    const Snapshot& startScreen() const { return startScreen_; }

    const ScratchDir& dir() const { return dir_; }
    // The link start-up opened (LPT1), for the link screens.
    link::Line& line() { return run_.line; }
    // The run's settings (app::Run), for the screens that read or change them.
    app::AppState& settings() { return run_.settings; }
    // The choices the run remembers (app::runProgram keeps one for the run),
    // for the screens whose dialogs offer the last answer first.
    ui::RememberedChoices& remembered() { return remembered_; }
    // The run's printer (app::Run::printer, opened by start-up), for the
    // screens that print.
    platform::PrinterBackend& printer() { return *run_.printer; }
    // Puts backend in place of the run's printer, closing the one before;
    // shut-down closes it in its turn.
    void usePrinter(std::unique_ptr<platform::PrinterBackend> backend) {
        if (run_.printer) run_.printer->close();
        run_.printer = std::move(backend);
    }
    const std::string& cablePath() const { return cable_.path(); }

  private:
    app::Run run_{desktop()};
    ui::RememberedChoices remembered_;
    ScratchDir dir_;
    TempCableFile cable_;
    bool wantCable_ = false;
    bool started_ = false;
    KeyScript keys_;
    Snapshot startScreen_{};
};

}  // namespace korvex::testing
