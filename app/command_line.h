// The program's own command-line words: c1-c4 choose the port, ep and lj the
// printer. Anything else is ignored without a message.
#pragma once

namespace korvex::app {

// Examines the arguments from the last to the first, so that the leftmost of
// two conflicting words wins; changes appState.port and appState.printer.
void applyCommandLine(int argc, const char* const* argv);

}  // namespace korvex::app
