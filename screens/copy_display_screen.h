// The Copy Display command: choose a destination once, then every F1 (or C)
// fetches the calculator's display afresh and prints it small or large, or
// saves it as a TIFF or EPS file, with one status row per copy.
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

// Destinations, the items of the CopyDisplay pull-down. For the printer the
// destination is also the scale of the printed image.
constexpr int16_t kToPrinterSmall = 0;
constexpr int16_t kToPrinterLarge = 1;
constexpr int16_t kToTiffFile = 2;
constexpr int16_t kToEpsFile = 3;

// 0, or the Left or Right key that left the CopyDisplay pull-down. The
// dialogs of saving offer first what remembered holds and leave their
// answers in it. The copies are printed on printer, as the printer kind of
// settings.
uint16_t copyDisplay(ui::Desktop& desktop, link::Line& line, const app::AppState& settings,
                     platform::PrinterBackend& printer, ui::RememberedChoices& remembered);

}  // namespace korvex::screens
