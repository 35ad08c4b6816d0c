/*
 * Puts text into bordered windows without touching the border, brings a window to the front and
 * reads the key that answers it. The two text writers count differently: writeBoxText from the
 * outer corner, printBoxText from the interior, so the same spot is one less in each direction for
 * the latter when there is a border. A box is normally cleared, written, presented and then asked
 * for its key.
 */
#include "ui/box_drawing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/terminal/keyboard.h"

namespace korvex::ui {

namespace {

// Outer columns from col to the last interior column.
int roomFrom(const Window* window, int col) {
    // A bordered window 40 wide has its last interior column at 38, so text from column 4 has room
    // for 35 characters.
    int lastInterior = window->border != nullptr ? window->width - 2 : window->width - 1;
    return col > lastInterior ? 0 : static_cast<int>(lastInterior - col + 1);
}

bool interiorRow(const Window* window, int row) {
    if (window->border != nullptr) return row >= 1 && row <= window->height - 2;
    return row >= 0 && row < window->height;
}

}  // namespace

void clearBox(Window* window, int fg, int bg) {
    clearWindow(window, &window->ownColours, fg, bg, -1);
}

void writeBoxText(Window* window, int col, int row, int fg, int bg, const char* text) {
    if (text == nullptr || col < 0 || !interiorRow(window, row)) return;
    // Works on a copy because the cut writes a zero into the text; anything past 255 characters is
    // dropped as well.
    char line[256];
    std::snprintf(line, sizeof line, "%s", text);
    size_t room = static_cast<size_t>(roomFrom(window, col));
    if (room == 0) return;
    if (std::strlen(line) > room) line[room] = '\0';
    writeText(window, col, row, fg, bg, line);
}

void printBoxText(Window* window, int col, int row, int fg, int bg, const char* format, ...) {
    if (row < 0 || row >= window->interiorHeight || col < 0 || col >= window->interiorWidth) {
        return;
    }
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    size_t room = static_cast<size_t>(window->interiorWidth - col);
    // A line that filled its row to the end would move the cursor on to the
    // next row; on the last row that would scroll the box.
    if (row == window->interiorHeight - 1 && room > 0) --room;
    if (std::strlen(line) > room) line[room] = '\0';
    setCursor(window, col, row);
    putText(window, fg, bg, line);
}

void presentBox(Window* window, int col, int row) {
    // A level other than 0 means the window is still shown.
    if (window->level != 0) hideWindow(window);
    showWindow(window, col, row, 1);
}

void readBoxKey(uint8_t& scan, uint8_t& ch) {
    // Flushed first, so that a key typed before the box appeared cannot answer it.
    platform::flushKeys();
    platform::readKey(scan, ch);
}

uint16_t readBoxScreenKey() {
    uint8_t scan = 0;
    uint8_t ch = 0;
    readBoxKey(scan, ch);
    return platform::screenKey(scan, ch);
}

}  // namespace korvex::ui
