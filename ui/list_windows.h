// The two list windows below the header box: the file selection list and the
// status list of an operation.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

class Desktop;

// The desktop's ListWindow (80 x 19) and StatusWindow (40 x 19) are shown
// at these places.
constexpr int kListWindowCol = 0;
constexpr int kListWindowRow = 6;
constexpr int kStatusWindowCol = 20;
constexpr int kStatusWindowRow = 6;
constexpr int kVisibleRows = 17;

// Creates both windows with their borders and headings. 0, or the first
// negative result of createWindow.
int createListWindows(Desktop& desktop);

}  // namespace korvex::ui
