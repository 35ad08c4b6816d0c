// The Send command: pick a group or backup file and send it to the calculator.
#pragma once

#include <cstdint>

#include "link/line.h"
#include "state/app_state.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// 0, or the Left or Right key that left the Send pull-down. The files go
// through line, the run's link on the port of settings.
uint16_t sendScreen(ui::Desktop& desktop, link::Line& line, const app::AppState& settings);

}  // namespace korvex::screens
