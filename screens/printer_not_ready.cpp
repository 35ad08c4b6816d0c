#include "screens/printer_not_ready.h"

#include "ui/message_boxes.h"

namespace korvex::screens {

int printerNotReadyBox(const platform::PrinterBackend& printer) {
    // The full-screen program takes its printer from the environment only.
    const char* hint = printer.noneConfigured() ? "No printer set: KORVEX_PRINTER=DEST" : nullptr;
    return ui::PrinterNotReadyBox(hint);
}

}  // namespace korvex::screens
