// The box every printing screen shows while the printer is not ready.
#pragma once

#include <cstdint>

#include "print/print_job.h"

namespace korvex::screens {

// The PrinterNotReadyBox; when no printer is configured at all, its free row
// says how to give one. -1 for Esc, else 0.
int printerNotReadyBox();

// A print job's watcher that answers a printer that is not ready with the
// PrinterNotReadyBox: look again, unless the user pressed Esc there.
class PrinterNotReadyPrompt : public print::PrintJobWatcher {
  public:
    bool retryNotReady() override { return printerNotReadyBox() >= 0; }
};

}  // namespace korvex::screens
