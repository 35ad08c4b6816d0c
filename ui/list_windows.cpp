#include "ui/list_windows.h"

namespace korvex::ui {

Window* ListWindow = nullptr;
Window* StatusWindow = nullptr;

namespace {

int createListWindow(Window*& window, int width, int col, const char* heading) {
    const int id = createWindow(window, width, 19);
    if (id < 0) {
        window = nullptr;
        return id;
    }
    drawBorder(window, &window->ownBorder, 'd', 'd', YELLOW, BLACK);
    writeText(window, col, 0, WHITE, BLACK, heading);
    clearWindow(window, &window->ownColours, LIGHTGRAY, BLACK, -1);
    return 0;
}

}  // namespace

void resetListWindows() {
    ListWindow = nullptr;
    StatusWindow = nullptr;
}

int createListWindows() {
    int result = createListWindow(ListWindow, 80, 2, "Include  Name     Type    Comment");
    if (result < 0) return result;
    return createListWindow(StatusWindow, 40, 5, "Name     Type    Status");
}

}  // namespace korvex::ui
