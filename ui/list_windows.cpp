/*
 * Creates the selection and status windows and draws their borders and column headings, before
 * anything shows them. The border takes its colour from the desktop, so initDisplay must come
 * first.
 */
#include "ui/list_windows.h"

#include "ui/desktop.h"

namespace korvex::ui {

namespace {

int createListWindow(Desktop& desktop, Window*& window, int width, int col, const char* heading) {
    const int id = createWindow(desktop, window, width, 19);
    if (id < 0) {
        // A failed window is left null, which paintRow tests for.
        window = nullptr;
        return id;
    }
    drawBorder(window, &window->ownBorder, 'd', 'd', desktop.colours.YELLOW, BLACK);
    writeText(window, col, 0, WHITE, BLACK, heading);
    clearWindow(window, &window->ownColours, LIGHTGRAY, BLACK, -1);
    return 0;
}

}  // namespace

int createListWindows(Desktop& d) {
    int result = createListWindow(d, d.ListWindow, 80, 2, "Include  Name     Type    Comment");
    if (result < 0) return result;
    return createListWindow(d, d.StatusWindow, 40, 5, "Name     Type    Status");
}

}  // namespace korvex::ui
