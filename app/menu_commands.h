// The six commands of the menu bar. Each opens its pull-down, runs the chosen
// screen to completion and returns 0, or the Left or Right key that left the
// pull-down.
#pragma once

#include <cstdint>

namespace korvex::ui {
struct Window;
}

namespace korvex::app {

uint16_t sendCommand();
uint16_t receiveCommand();
uint16_t copyDisplayCommand();
uint16_t printCommand();
uint16_t utilitiesCommand();
uint16_t exitCommand();

// Shows a pull-down below its menu-bar entry, lets the user choose and hides
// it again. Returns the Left or Right key when the pull-down was left that
// way (item is then -1), else 0 with the chosen item or -1 in item.
uint16_t openPullDown(ui::Window* menu, int16_t col, int16_t& item);

}  // namespace korvex::app
