// The Import ASCII File screen: a text file of numbers read into one real or
// complex list, vector or matrix, named after the file and stored as a group
// file in the data directory.
#pragma once

#include <cstdint>

namespace korvex::ascii_import {

// Runs the dialogs, the reading and the storing, shows the outcome in a
// one-row status list until Esc; returns 0.
int16_t importAsciiScreen();

}  // namespace korvex::ascii_import
