// The six pull-downs of the menu bar and the main screen behind them.
#pragma once

#include <cstdint>

#include "ui/menu.h"
#include "ui/window.h"

namespace korvex::ui {

extern MenuDef SendMenuDef, ReceiveMenuDef, CopyDisplayMenuDef, PrintMenuDef, UtilitiesMenuDef,
    ExitMenuDef;

// The pull-down windows, built by createMainMenus.
extern Window *SendMenu, *ReceiveMenu, *CopyDisplayMenu, *PrintMenu, *UtilitiesMenu, *ExitMenu;

// Screen columns of the pull-downs, below their entries of the menu bar; all
// open at row 1.
constexpr int kSendMenuCol = 12;
constexpr int kReceiveMenuCol = 22;
constexpr int kCopyDisplayMenuCol = 32;
constexpr int kPrintMenuCol = 46;
constexpr int kUtilitiesMenuCol = 57;
constexpr int kExitMenuCol = 67;
constexpr int kMenuRow = 1;

// The screen column a pull-down built by createMainMenus opens at, from the
// one table of them; -1 for any other window.
int pullDownColumn(const Window* menu);

// Builds the six pull-downs (Send, Receive, Exit, Utilities, CopyDisplay,
// Print). 0, or the first negative result of buildMenu; the build stops there.
int createMainMenus();

// Fills the screen, draws the header box and the main bar.
void drawMainScreen();

// Forgets the pull-down windows (after resetWindowLayer has freed them).
void resetMainMenus();

}  // namespace korvex::ui
