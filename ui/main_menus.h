// The six pull-downs of the menu bar and the main screen behind them.
#pragma once

#include <cstdint>

#include "ui/menu.h"
#include "ui/window.h"

namespace korvex::ui {

class Desktop;

// The definitions (SendMenuDef, ...) and the pull-down windows (SendMenu,
// ...) are the desktop's (desktop.h); the windows are built by
// createMainMenus.
enum class MainMenu { Send, Receive, CopyDisplay, Print, Utilities, Exit };

// The definition of a pull-down as it is before it is first built.
MenuDef mainMenuDef(MainMenu menu);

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
int pullDownColumn(const Desktop& desktop, const Window* menu);

// Builds the six pull-downs (Send, Receive, Exit, Utilities, CopyDisplay,
// Print). 0, or the first negative result of buildMenu; the build stops there.
int createMainMenus(Desktop& desktop);

// Fills the screen, draws the header box and the main bar.
void drawMainScreen(Desktop& desktop);

}  // namespace korvex::ui
