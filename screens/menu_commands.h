// The six commands of the menu bar. Each opens its pull-down, runs the chosen
// screen to completion and returns 0, or the Left or Right key that left the
// pull-down.
#pragma once

#include <cstdint>

#include "link/line.h"
#include "ui/choice_dialogs.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::app {

// The link commands and System Setup (which opens another port) work on line;
// Receive, Copy Display and Import ASCII File hand remembered, the run's, to
// their choice dialogs.
uint16_t sendCommand(ui::Desktop& desktop, link::Line& line, ui::RememberedChoices& remembered);
uint16_t receiveCommand(ui::Desktop& desktop, link::Line& line, ui::RememberedChoices& remembered);
uint16_t copyDisplayCommand(ui::Desktop& desktop, link::Line& line,
                            ui::RememberedChoices& remembered);
uint16_t printCommand(ui::Desktop& desktop, link::Line& line, ui::RememberedChoices& remembered);
uint16_t utilitiesCommand(ui::Desktop& desktop, link::Line& line,
                          ui::RememberedChoices& remembered);
uint16_t exitCommand(ui::Desktop& desktop, link::Line& line, ui::RememberedChoices& remembered);

}  // namespace korvex::app
