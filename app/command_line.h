// The program's own command-line words: c1-c4 choose the port, ep and lj the
// printer, in any letter case.
#pragma once

#include <string>
#include <string_view>

#include "state/app_state.h"

namespace korvex::app {

// Whether word is one of c1-c4, ep and lj, in any letter case.
bool isProgramWord(std::string_view word);

// The message for an argument that is neither a command word nor one of
// these: "unknown command or option 'sned'", with the command word it was
// most likely meant to be when one is close.
std::string unknownArgumentMessage(std::string_view argument);

// Examines the arguments from the last to the first, so that the leftmost of
// two conflicting words wins; changes settings.port and settings.printer.
// Other arguments change nothing (the program's entry refuses them before
// it gets here).
void applyCommandLine(int argc, const char* const* argv, AppState& settings);

}  // namespace korvex::app
