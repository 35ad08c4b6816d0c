// The box every printing screen shows while the printer is not ready.
#pragma once

#include <cstdint>

#include "platform/printer/printer_backend.h"

namespace korvex::screens {

// The PrinterNotReadyBox for printer; when no printer is configured at all,
// its free row says how to give one. -1 for Esc, else 0.
int printerNotReadyBox(const platform::PrinterBackend& printer);

}  // namespace korvex::screens
