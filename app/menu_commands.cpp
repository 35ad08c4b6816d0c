#include "app/menu_commands.h"

#include "app/app_state.h"
#include "link/receive_screen.h"
#include "link/send_screen.h"
#include "platform/keyboard.h"
#include "ui/bars.h"
#include "ui/main_menus.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace korvex::app {

namespace {

// Columns of the pull-downs, below their entries of the menu bar.
constexpr int16_t kCopyDisplayColumn = 32;
constexpr int16_t kPrintColumn = 46;
constexpr int16_t kUtilitiesColumn = 57;
constexpr int16_t kExitColumn = 67;

// A pull-down whose screens are not part of the program yet: choosing an item
// comes straight back to the menu bar.
uint16_t runPlaceholderCommand(ui::Window* menu, int16_t col) {
    int16_t item = -1;
    const uint16_t key = openPullDown(menu, col, item);
    if (key != 0) return key;
    if (item >= 0) ui::showMainBar();
    return 0;
}

}  // namespace

uint16_t openPullDown(ui::Window* menu, int16_t col, int16_t& item) {
    ui::showWindow(menu, col, 1, 1);
    item = ui::runMenu(menu);
    ui::hideWindow(menu);
    if (ui::LastMenuKey == platform::keys::kRight || ui::LastMenuKey == platform::keys::kLeft) {
        item = -1;
        return ui::LastMenuKey;
    }
    return 0;
}

uint16_t sendCommand() {
    return link::sendScreen();
}

uint16_t receiveCommand() {
    return link::receiveScreen();
}

uint16_t copyDisplayCommand() {
    return runPlaceholderCommand(ui::CopyDisplayMenu, kCopyDisplayColumn);
}

uint16_t printCommand() {
    return runPlaceholderCommand(ui::PrintMenu, kPrintColumn);
}

uint16_t utilitiesCommand() {
    int16_t item = -1;
    const uint16_t key = openPullDown(ui::UtilitiesMenu, kUtilitiesColumn, item);
    if (key != 0) return key;
    // Modify File Comment, Import ASCII File and System Setup come back here
    // whatever they return.
    if (item >= 0) ui::showMainBar();
    return 0;
}

uint16_t exitCommand() {
    int16_t item = -1;
    const uint16_t key = openPullDown(ui::ExitMenu, kExitColumn, item);
    if (key != 0) return key;
    if (item == 0) appState.exitRequested = 1;
    return 0;
}

}  // namespace korvex::app
