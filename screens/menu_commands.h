// The six commands of the menu bar. Each opens its pull-down, runs the chosen
// screen to completion and returns 0, or the Left or Right key that left the
// pull-down.
#pragma once

#include <cstdint>

#include "link/line.h"
#include "platform/printer/printer_backend.h"
#include "state/app_state.h"
#include "ui/choice_dialogs.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// The link commands and System Setup (which opens another port) work on line;
// the screens read the run's settings, System Setup changes them and Exit
// sets their exitRequested; Receive, Copy Display and Print print on printer,
// the run's; Receive, Copy Display and Import ASCII File hand remembered, the
// run's, to their choice dialogs.
uint16_t sendCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                     platform::PrinterBackend& printer, ui::RememberedChoices& remembered);
uint16_t receiveCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                        platform::PrinterBackend& printer, ui::RememberedChoices& remembered);
uint16_t copyDisplayCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                            platform::PrinterBackend& printer, ui::RememberedChoices& remembered);
uint16_t printCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                      platform::PrinterBackend& printer, ui::RememberedChoices& remembered);
uint16_t utilitiesCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                          platform::PrinterBackend& printer, ui::RememberedChoices& remembered);
uint16_t exitCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                     platform::PrinterBackend& printer, ui::RememberedChoices& remembered);

}  // namespace korvex::screens
