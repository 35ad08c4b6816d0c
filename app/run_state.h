// Everything a run of the program keeps between its steps, put back as it
// was before start-up in one call: the screen model, the link's abort and
// the clock of new files' comments. (The remembered dialog choices, the
// settings, the configuration, the file layer, the desktop with its windows,
// menus and lists, and the key buffer are no such state: the run holds them,
// app::Run, or the terminal does, and a test holds its own.)
//
// Tests and benchmarks call it before each case, so that a new kind of state
// is reset in one place for all of them: whoever adds run-wide state adds its
// reset here.
#pragma once

namespace korvex::app {

void resetRunState();

}  // namespace korvex::app
