// The main menu loop: one key opens one of the six pull-downs; a command
// that was left with Left or Right makes the loop open the neighbour at once.
#pragma once

#include <cstdint>
#include <functional>

#include "link/line.h"
#include "platform/printer/printer_backend.h"
#include "state/app_state.h"
#include "ui/choice_dialogs.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// A command of the menu bar: 0 when it ran or was cancelled, 0x4D00 when its
// pull-down was left to the right, any other non-zero value to the left.
// settings, printer and remembered are the run's: each choice dialog offers
// first what was chosen last in the whole run, on any visit of any screen.
using MenuCommand = uint16_t (*)(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                                 platform::PrinterBackend& printer,
                                 ui::RememberedChoices& remembered);

// The six commands in ring order: Send, Receive, CopyDisplay, Print,
// Utilities, Exit.
constexpr int kMenuCommands = 6;
extern const MenuCommand menuCommands[kMenuCommands];

// The ring index of the command a key opens, or -1 (the key is ignored).
int menuIndexForKey(uint16_t key);

// What the caller does with a key that opens no pull-down (korvex demo's
// key that makes the simulated calculator send); such keys are ignored
// without one.
using OtherMenuKey = std::function<void(uint16_t key)>;

// Runs the loop until settings.exitRequested is set after a command; the
// commands work on line and settings, print on printer and hand remembered to
// the dialogs they open.
void runMainMenu(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                 platform::PrinterBackend& printer, ui::RememberedChoices& remembered,
                 const OtherMenuKey& otherKey = {});

}  // namespace korvex::screens
