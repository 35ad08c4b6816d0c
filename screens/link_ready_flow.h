// The check every link screen makes before it talks to the calculator: the
// port is open (a lost cable is opened again) and the cable answers. Shows
// the PortUnavailableBox or the CableErrorBox when not.
#pragma once

#include "link/line.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::link {

// True when a transfer may start on line.
bool linkReadyForTransfer(ui::Desktop& desktop, Line& line);

}  // namespace korvex::link
