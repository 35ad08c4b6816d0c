// The box every printing screen shows while the printer is not ready.
#pragma once

#include <cstdint>

#include "platform/printer/printer_backend.h"
#include "print/print_job.h"

namespace korvex::screens {

// The PrinterNotReadyBox for printer; when no printer is configured at all,
// its free row says how to give one. -1 for Esc, else 0.
int printerNotReadyBox(const platform::PrinterBackend& printer);

// A print job's watcher that answers a printer that is not ready with the
// PrinterNotReadyBox for it: look again, unless the user pressed Esc there.
class PrinterNotReadyPrompt : public print::PrintJobWatcher {
  public:
    explicit PrinterNotReadyPrompt(const platform::PrinterBackend& printer) : printer_(printer) {}
    bool retryNotReady() override { return printerNotReadyBox(printer_) >= 0; }

  private:
    const platform::PrinterBackend& printer_;
};

}  // namespace korvex::screens
