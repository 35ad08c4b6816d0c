// The System Setup screen: the link port, the printer family and the data
// directory of this run, shown and changed from eight options. Changes take
// effect at once in the run's settings; the configuration file gets them at
// exit.
#pragma once

#include "link/line.h"
#include "state/app_state.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// Runs the screen until the user leaves it (Esc or the Exit option). A new
// port is opened on line; settings are the run's.
void setupScreen(ui::Desktop& desktop, link::Line& line, app::AppState& settings);

}  // namespace korvex::screens
