#include "screens/printer_not_ready.h"

#include "ui/desktop.h"
#include "ui/message_boxes.h"

namespace korvex::screens {

int printerNotReadyBox(ui::Desktop& desktop, const platform::PrinterBackend& printer) {
    // The full-screen program takes its printer from the environment only.
    const char* hint = printer.noneConfigured() ? "No printer set: KORVEX_PRINTER=DEST" : nullptr;
    return ui::PrinterNotReadyBox(desktop, hint);
}

}  // namespace korvex::screens
