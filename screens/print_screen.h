// The Print command: mark group files and print every variable of each.
#pragma once

#include <cstdint>

#include "platform/printer/printer_backend.h"
#include "state/app_state.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// 0, or the Left or Right key that left the Print pull-down. The files are
// printed on printer, as the printer kind of settings.
uint16_t printDataFilesScreen(ui::Desktop& desktop, const app::AppState& settings,
                              platform::PrinterBackend& printer);

}  // namespace korvex::screens
