// Where an installed KORVEX keeps its files, found from the running program:
// PREFIX/bin/korvex has its documentation in PREFIX/share/doc/korvex.
#pragma once

#include <string>

namespace korvex::platform {

// PREFIX/share/doc/korvex/NAME for the program running as PREFIX/bin/...,
// when that file is there; empty when the program does not run from an
// install that holds it (a build tree).
std::string installedDocFile(const std::string& name);

}  // namespace korvex::platform
