// The file selection list: the catalogue's rows in ListWindow, with the
// include marks the user sets.
#pragma once

#include <cstdint>

namespace korvex::ui {

// Clears ListWindow, writes the visible rows and highlights the current one.
void drawSelectionList();

// Writes file row index at visible row visibleRow (no highlight).
void writeSelectionRow(int16_t index, int16_t visibleRow);

// Flips the mark of the current row, draws it again and moves down.
void toggleInclude();
// Clears the marks of every other row and blanks their visible marks, then
// toggles the current row: at most one file is marked.
void toggleIncludeExclusive();
void includeAll();
void excludeAll();

// True when any row is marked.
bool anyIncluded();

}  // namespace korvex::ui
