// The whole run of the program: start-up, the main menu loop and shut-down.
#pragma once

#include <cstdio>

#include "app/config.h"
#include "link/line.h"
#include "link/line_driver.h"
#include "screens/main_menu.h"
#include "ui/desktop.h"

namespace korvex::app {

constexpr int kExitOk = 0;
constexpr int kExitOutOfMemory = 255;

// What one run of the program owns: the link, the configuration the
// settings came from and go back to, and what start-up has taken so far, so
// that shutDown gives back exactly that; and the desktop it draws on, which
// its holder owns.
struct Run {
    ui::Desktop& desktop;
    link::Line line;
    Configuration config;

    link::BreakSignals breaks;
    bool hooksInstalled = false;
    bool displayTaken = false;
};

// Runs the program on the terminal backend already chosen (platform::
// setTerminal), on a desktop of its own over the video memory. The version
// line and messages go to out. Returns the exit status. A key of the main
// menu that opens no pull-down goes to otherKey.
int runProgram(int argc, const char* const* argv, std::FILE* out,
               const OtherMenuKey& otherKey = {});
// The same in a run the caller holds, on the run's desktop.
int runProgram(Run& run, int argc, const char* const* argv, std::FILE* out,
               const OtherMenuKey& otherKey = {});

// Brings the machine into the state the screens rely on, with run.line open
// on the configured port when it can be had. 0, or -1 when memory for a menu
// or window could not be had.
int startUp(int argc, const char* const* argv, Run& run);

// Undoes the start-up in a fixed order (line closed); safe to call after a
// partial start-up and more than once.
void shutDown(Run& run);

// Writes the version line and the notice that ends every run.
void printVersion(std::FILE* out);

}  // namespace korvex::app
