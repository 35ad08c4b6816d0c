// The five small bordered windows that every message box and dialog is drawn
// in. They are created once at start-up and reused by every box that names
// them.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

class Desktop;

// Creates the desktop's five windows (ErrorBoxWindow, InfoBoxWindow,
// InputBoxWindow, ChoiceBoxWindow, WideInputWindow: desktop.h) and draws
// their double-line borders in each window's colours. Returns 0, or the first
// negative result of createWindow (the windows created before it stay
// created; the one that failed is nullptr).
int createBoxWindows(Desktop& desktop);

}  // namespace korvex::ui
