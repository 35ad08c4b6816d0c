// The Send command: pick a group or backup file and send it to the calculator.
#pragma once

#include <cstdint>

#include "link/line.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::link {

// 0, or the Left or Right key that left the Send pull-down. The files go
// through line.
uint16_t sendScreen(ui::Desktop& desktop, Line& line);

}  // namespace korvex::link
