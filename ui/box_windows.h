// The five small bordered windows that every message box and dialog is drawn
// in. They are created once at start-up and reused by every box that names
// them.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

extern Window* ErrorBoxWindow;   // 40 x 7, WHITE on RED
extern Window* InfoBoxWindow;    // 40 x 7, WHITE on BLUE
extern Window* InputBoxWindow;   // 40 x 7, WHITE on BLACK
extern Window* ChoiceBoxWindow;  // 40 x 7, WHITE on BLACK
extern Window* WideInputWindow;  // 70 x 7, WHITE on BLACK

// Creates the five windows and draws their double-line borders in each
// window's colours. Returns 0, or the first negative result of createWindow
// (the windows created before it stay created).
int createBoxWindows();

// Forgets the five windows (for tests, after resetWindowLayer).
void resetBoxWindows();

}  // namespace korvex::ui
