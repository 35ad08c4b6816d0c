// What the program needs of the terminal that TERM names, asked of its
// terminal description before anything is written to the terminal or any of
// its modes is changed.
#pragma once

#include <string>

namespace korvex::platform {

// Empty when the terminal of standard output can show the screen, or when
// TERM names no terminal description at all (taking the terminal then fails
// with its own message). Otherwise the reason it cannot, naming what is
// missing: a terminal without cursor addressing (TERM=dumb, a printing
// terminal) could only print the screen line after line.
std::string terminalShortcoming();

}  // namespace korvex::platform
