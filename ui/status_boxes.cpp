#include "ui/status_boxes.h"

#include "platform/terminal/terminal_backend.h"
#include "ui/box_drawing.h"
#include "ui/box_windows.h"
#include "ui/desktop.h"

namespace korvex::ui {

namespace {

constexpr char kPressEscToCancel[] = "Press the ESC key to cancel.";

void statusBox(Desktop& d, int top, const char* first, const char* fourth) {
    if (d.InfoBoxWindow == nullptr) return;
    clearBox(d.InfoBoxWindow, WHITE, d.colours.BLUE);
    writeBoxText(d.InfoBoxWindow, 4, 1, WHITE, d.colours.BLUE, first);
    if (fourth != nullptr) writeBoxText(d.InfoBoxWindow, 4, 4, WHITE, d.colours.BLUE, fourth);
    presentBox(d.InfoBoxWindow, 20, top);
    // The work the box announces reads no key, so nothing else would bring
    // the box to the terminal before the work is over.
    platform::presentScreen();
}

}  // namespace

void ReadyForDataBox(Desktop& d) {
    statusBox(d, 14, "READY for data...", kPressEscToCancel);
}

void SearchingBox(Desktop& d) {
    statusBox(d, 10, "Searching directory for files...", nullptr);
}

void ReceivingBox(Desktop& d) {
    statusBox(d, 14, "RECEIVING data...", kPressEscToCancel);
}

}  // namespace korvex::ui
