// Fixture for runs of the whole program on the headless terminal: a fresh
// current directory, fresh run-wide state, and a key script typed one key per
// wait, with the screen kept as it was at every wait.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/video_memory.h"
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
    // in screens(), what it printed in output().
    int run(const std::vector<std::string>& args, const std::vector<uint16_t>& keys);

    const std::vector<korvex::platform::VideoMemory>& screens() const { return screens_; }
    const std::string& output() const { return output_; }
    const korvex::testing::ScratchDir& dir() const { return dir_; }

  private:
    korvex::testing::ScratchDir dir_;
    std::vector<korvex::platform::VideoMemory> screens_;
    std::string output_;
};
