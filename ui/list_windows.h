// The two list windows below the header box: the file selection list and the
// status list of an operation.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

extern Window* ListWindow;    // 80 x 19 at (0, 6)
extern Window* StatusWindow;  // 40 x 19 at (20, 6)

constexpr int kListWindowCol = 0;
constexpr int kListWindowRow = 6;
constexpr int kStatusWindowCol = 20;
constexpr int kStatusWindowRow = 6;
constexpr int kVisibleRows = 17;

// Creates both windows with their borders and headings. 0, or the first
// negative result of createWindow.
int createListWindows();

// Forgets both windows (after the window layer was reset), for tests.
void resetListWindows();

}  // namespace korvex::ui
