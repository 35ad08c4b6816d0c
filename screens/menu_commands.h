// The six commands of the menu bar. Each opens its pull-down, runs the chosen
// screen to completion and returns 0, or the Left or Right key that left the
// pull-down.
#pragma once

#include <cstdint>

namespace korvex::app {

uint16_t sendCommand();
uint16_t receiveCommand();
uint16_t copyDisplayCommand();
uint16_t printCommand();
uint16_t utilitiesCommand();
uint16_t exitCommand();

}  // namespace korvex::app
