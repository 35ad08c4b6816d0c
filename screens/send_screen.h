// The Send command: pick a group or backup file and send it to the calculator.
#pragma once

#include <cstdint>

namespace korvex::link {

// 0, or the Left or Right key that left the Send pull-down.
uint16_t sendScreen();

}  // namespace korvex::link
