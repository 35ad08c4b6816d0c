#include "ui/box_windows.h"

namespace korvex::ui {

Window* ErrorBoxWindow = nullptr;
Window* InfoBoxWindow = nullptr;
Window* InputBoxWindow = nullptr;
Window* ChoiceBoxWindow = nullptr;
Window* WideInputWindow = nullptr;

namespace {

int createBoxWindow(Window*& window, int width, int fg, int bg) {
    int id = createWindow(window, width, 7);
    if (id < 0) {
        window = nullptr;
        return id;
    }
    drawBorder(window, &window->ownBorder, 'd', 'd', fg, bg);
    return 0;
}

}  // namespace

int createBoxWindows() {
    int result = createBoxWindow(ErrorBoxWindow, 40, WHITE, RED);
    if (result == 0) result = createBoxWindow(InfoBoxWindow, 40, WHITE, BLUE);
    if (result == 0) result = createBoxWindow(InputBoxWindow, 40, WHITE, BLACK);
    if (result == 0) result = createBoxWindow(ChoiceBoxWindow, 40, WHITE, BLACK);
    if (result == 0) result = createBoxWindow(WideInputWindow, 70, WHITE, BLACK);
    return result;
}

void resetBoxWindows() {
    ErrorBoxWindow = nullptr;
    InfoBoxWindow = nullptr;
    InputBoxWindow = nullptr;
    ChoiceBoxWindow = nullptr;
    WideInputWindow = nullptr;
}

}  // namespace korvex::ui
