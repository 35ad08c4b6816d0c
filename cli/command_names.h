// A base name for a new variable file given on the command line, taken as
// the FilenameDialog takes a typed one.
#pragma once

#include <cstdint>
#include <string>

namespace korvex::cli {

// Letters are turned into capitals; only letters, digits and the apostrophe,
// 1 to 8 of them, and then the checks of checkFileName. 0, or the reason the
// BadFilenameDialog shows (varfile/name_check.h).
int16_t checkCommandFileName(std::string& name);

// The reason's text on one line, naming the name (shown as every name is,
// shownName).
std::string badCommandNameMessage(int16_t reason, const std::string& name);

}  // namespace korvex::cli
