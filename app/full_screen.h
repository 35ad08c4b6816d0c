// The full-screen program on the user's terminal: checks that standard input
// and output are one, takes it, runs the program on it and gives it back.
#pragma once

#include "screens/main_menu.h"

namespace korvex::app {

// The exit status: the program's, or 1 without a usable terminal (with the
// reason on standard error). The version line goes to standard output once
// the terminal is restored.
int runFullScreen(int argc, const char* const* argv, const screens::OtherMenuKey& otherKey = {});

}  // namespace korvex::app
