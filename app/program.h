// The whole run of the program: start-up, the main menu loop and shut-down.
#pragma once

#include <cstdio>

#include "link/line.h"
#include "screens/main_menu.h"

namespace korvex::app {

constexpr int kExitOk = 0;
constexpr int kExitOutOfMemory = 255;

// Runs the program on the terminal backend already chosen (platform::
// setTerminal). The version line and messages go to out. Returns the exit
// status. A key of the main menu that opens no pull-down goes to otherKey.
int runProgram(int argc, const char* const* argv, std::FILE* out,
               const screens::OtherMenuKey& otherKey = {});

// Brings the machine into the state the screens rely on, with line open on
// the configured port when it can be had. 0, or -1 when memory for a menu or
// window could not be had.
int startUp(int argc, const char* const* argv, link::Line& line);

// Undoes the start-up in a fixed order (line closed); safe to call after a
// partial start-up and more than once.
void shutDown(link::Line& line);

// Writes the version line and the notice that ends every run.
void printVersion(std::FILE* out);

}  // namespace korvex::app
