#include "ui/status_boxes.h"

#include "platform/terminal/terminal_backend.h"
#include "ui/box_drawing.h"
#include "ui/box_windows.h"

namespace korvex::ui {

namespace {

constexpr char kPressEscToCancel[] = "Press the ESC key to cancel.";

void statusBox(int top, const char* first, const char* fourth) {
    if (InfoBoxWindow == nullptr) return;
    clearBox(InfoBoxWindow, WHITE, BLUE);
    writeBoxText(InfoBoxWindow, 4, 1, WHITE, BLUE, first);
    if (fourth != nullptr) writeBoxText(InfoBoxWindow, 4, 4, WHITE, BLUE, fourth);
    presentBox(InfoBoxWindow, 20, top);
    // The work the box announces reads no key, so nothing else would bring
    // the box to the terminal before the work is over.
    platform::presentScreen();
}

}  // namespace

void ReadyForDataBox() {
    statusBox(14, "READY for data...", kPressEscToCancel);
}

void SearchingBox() {
    statusBox(10, "Searching directory for files...", nullptr);
}

void ReceivingBox() {
    statusBox(14, "RECEIVING data...", kPressEscToCancel);
}

}  // namespace korvex::ui
