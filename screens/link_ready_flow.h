// The check every link screen makes before it talks to the calculator: the
// port is open (a lost cable is opened again) and the cable answers. Shows
// the PortUnavailableBox or the CableErrorBox when not.
#pragma once

#include "link/line.h"
#include "state/app_state.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// True when a transfer may start on line, the run's link on settings.port.
bool linkReadyForTransfer(ui::Desktop& desktop, link::Line& line, const app::AppState& settings);

}  // namespace korvex::screens
