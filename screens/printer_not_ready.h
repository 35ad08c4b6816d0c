// The box every printing screen shows while the printer is not ready.
#pragma once

#include <cstdint>

#include "platform/printer/printer_backend.h"
#include "print/print_job.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// The PrinterNotReadyBox for printer; when no printer is configured at all,
// its free row says how to give one. -1 for Esc, else 0.
int printerNotReadyBox(ui::Desktop& desktop, const platform::PrinterBackend& printer);

// A print job's watcher that answers a printer that is not ready with the
// PrinterNotReadyBox for it on desktop: look again, unless the user pressed
// Esc there.
class PrinterNotReadyPrompt : public print::PrintJobWatcher {
  public:
    PrinterNotReadyPrompt(ui::Desktop& desktop, const platform::PrinterBackend& printer)
        : desktop_(desktop), printer_(printer) {}
    bool retryNotReady() override { return printerNotReadyBox(desktop_, printer_) >= 0; }

  protected:
    ui::Desktop& desktop_;

  private:
    const platform::PrinterBackend& printer_;
};

}  // namespace korvex::screens
