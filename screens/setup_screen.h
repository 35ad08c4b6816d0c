// The System Setup screen: the link port, the printer family and the data
// directory of this run, shown and changed from eight options. Changes take
// effect at once in appState; the configuration file gets them at exit.
#pragma once

#include "link/line.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::app {

// Runs the screen until the user leaves it (Esc or the Exit option).
void setupScreen(ui::Desktop& desktop, link::Line& line);

}  // namespace korvex::app
