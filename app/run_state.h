// Everything a run of the program keeps between its steps, put back as it
// was before start-up in one call: the screen model and every window, the
// run-wide state and the settings read, the catalogue, the lists on screen,
// the link's abort and hooks and the key buffer. (The remembered dialog
// choices and the file layer are no such state: the run holds them,
// app::runProgram, and a test holds its own.)
//
// Tests and benchmarks call it before each case, so that a new kind of state
// is reset in one place for all of them: whoever adds run-wide state adds its
// reset here.
#pragma once

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::app {

void resetRunState();

}  // namespace korvex::app
