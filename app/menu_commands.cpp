#include "app/menu_commands.h"

#include "app/app_state.h"
#include "link/receive_screen.h"
#include "link/send_screen.h"
#include "platform/keyboard.h"
#include "ui/bars.h"
#include "ui/main_menus.h"
#include "ui/pull_down.h"
#include "ui/window.h"

namespace korvex::app {

namespace {

// A pull-down whose screens are not part of the program yet: choosing an item
// comes straight back to the menu bar.
uint16_t runPlaceholderCommand(ui::Window* menu) {
    int16_t item = -1;
    const uint16_t key = ui::openPullDown(menu, item);
    if (key != 0) return key;
    if (item >= 0) ui::showMainBar();
    return 0;
}

}  // namespace

uint16_t sendCommand() {
    return link::sendScreen();
}

uint16_t receiveCommand() {
    return link::receiveScreen();
}

uint16_t copyDisplayCommand() {
    return runPlaceholderCommand(ui::CopyDisplayMenu);
}

uint16_t printCommand() {
    return runPlaceholderCommand(ui::PrintMenu);
}

uint16_t utilitiesCommand() {
    int16_t item = -1;
    const uint16_t key = ui::openPullDown(ui::UtilitiesMenu, item);
    if (key != 0) return key;
    // Modify File Comment, Import ASCII File and System Setup come back here
    // whatever they return.
    if (item >= 0) ui::showMainBar();
    return 0;
}

uint16_t exitCommand() {
    int16_t item = -1;
    const uint16_t key = ui::openPullDown(ui::ExitMenu, item);
    if (key != 0) return key;
    if (item == 0) appState.exitRequested = 1;
    return 0;
}

}  // namespace korvex::app
