// The Receive command: take what the calculator's user sends and keep it in
// a new group file, print it, or, for a backup, keep it in a
// backup file.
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

// The modes of ReceiveMenu, in its order.
namespace receive_mode {
constexpr int16_t kGroupedFile = 0;
constexpr int16_t kPrinter = 1;
constexpr int16_t kBackupFile = 2;
}  // namespace receive_mode

// 0, or the Left or Right key that left the Receive pull-down. The dialogs
// of storing offer first what remembered holds and leave their answers in it.
// Received variables are printed on printer, as the printer kind of settings.
uint16_t receiveScreen(ui::Desktop& desktop, link::Line& line, const app::AppState& settings,
                       platform::PrinterBackend& printer, ui::RememberedChoices& remembered);

}  // namespace korvex::screens
