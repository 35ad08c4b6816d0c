// Everything a run of the program keeps between its steps, put back as it
// was before start-up in one call: the screen model, the run-wide state and
// the settings read, the catalogue, the link's abort and hooks and the key
// buffer. (The remembered dialog choices, the file layer and the desktop with
// its windows, menus and lists are no such state: the run holds them,
// app::runProgram, and a test holds its own.)
//
// Tests and benchmarks call it before each case, so that a new kind of state
// is reset in one place for all of them: whoever adds run-wide state adds its
// reset here.
#pragma once

namespace korvex::app {

void resetRunState();

}  // namespace korvex::app
