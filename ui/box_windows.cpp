/*
 * Creates the shared dialog windows, each 7 rows high, one after another; the first failure skips
 * the rest and its code is returned.
 */
#include "ui/box_windows.h"

#include "ui/desktop.h"

namespace korvex::ui {

namespace {

int createBoxWindow(Desktop& desktop, Window*& window, int width, int fg, int bg) {
    int id = createWindow(desktop, window, width, 7);
    if (id < 0) {
        // The choice dialogs test their window for null before they draw, so a failed creation
        // must not leave another value here.
        window = nullptr;
        return id;
    }
    drawBorder(window, &window->ownBorder, 'd', 'd', fg, bg);
    return 0;
}

}  // namespace

int createBoxWindows(Desktop& d) {
    int result = createBoxWindow(d, d.ErrorBoxWindow, 40, WHITE, d.colours.RED);
    if (result == 0) result = createBoxWindow(d, d.InfoBoxWindow, 40, WHITE, d.colours.BLUE);
    if (result == 0) result = createBoxWindow(d, d.InputBoxWindow, 40, WHITE, BLACK);
    if (result == 0) result = createBoxWindow(d, d.ChoiceBoxWindow, 40, WHITE, BLACK);
    if (result == 0) result = createBoxWindow(d, d.WideInputWindow, 70, WHITE, BLACK);
    return result;
}

}  // namespace korvex::ui
