// Opening a pull-down of the menu bar: the way every command starts.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

class Desktop;

// Shows a pull-down built by createMainMenus below its menu-bar entry, lets
// the user choose and hides it again. Returns the Left or Right key when the
// pull-down was left that way (item is then -1), else 0 with the chosen item,
// or -1 in item after Esc.
uint16_t openPullDown(Desktop& d, Window* menu, int& item);

}  // namespace korvex::ui
