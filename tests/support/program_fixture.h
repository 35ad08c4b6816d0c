// Fixture for runs of the whole program (app::runProgram, start-up to
// shut-down) on the headless terminal: a fresh current directory, fresh
// run-wide state, no port, and the key script (key_script.h). A test of one
// screen uses the screen rig (screen_rig.h) instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/terminal/video_memory.h"
#include "tests/support/key_script.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_fixture.h"

class ProgramTest : public UiTest {
  public:
    // The text of a screen at a wait.
    static std::string textOf(const korvex::platform::VideoMemory& video, int col, int row,
                              int len);

  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program with the arguments (argv[0] is added) and the keys,
    // one key per wait. Returns the exit status; the screens at each wait are
    // in screens(), what it printed in output(), the settings as the run
    // left them in settings().
    int run(const std::vector<std::string>& args, const std::vector<uint16_t>& keys);

    const std::vector<korvex::testing::Snapshot>& screens() const { return keys_.waits(); }
    const std::string& output() const { return output_; }
    const korvex::testing::ScratchDir& dir() const { return dir_; }
    const korvex::app::AppState& settings() const { return run_->settings; }

  private:
    korvex::testing::ScratchDir dir_;
    korvex::testing::KeyScript keys_;
    std::string output_;
    std::unique_ptr<korvex::app::Run> run_;
};
