// Drawing steps shared by the message boxes and dialogs: clearing a box,
// writing its lines so that they never reach the border, showing it on top and
// reading the answering key.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

// Clears the interior of a box window with spaces in fg on bg.
void clearBox(Window* window, int fg, int bg);

// writeText at (col, row) counted from the window's outer corner, cut at the
// last interior column. Rows outside the interior are not written.
void writeBoxText(Window* window, int col, int row, int fg, int bg, const char* text);

// Places the text cursor at interior (col, row) and writes the formatted line
// there, cut at the last interior column so that it stays on its row.
void printBoxText(Window* window, int col, int row, int fg, int bg, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

// Shows the window at (col, row), level 1, on top of everything (a window that
// is still shown is taken down first).
void presentBox(Window* window, int col, int row);

// Discards typed-ahead keys and waits for the next one.
void readBoxKey(uint8_t& scan, uint8_t& ch);

// The key value the dialogs compare: the character code with lower-case
// letters in upper case, or scan code * 256 for a key without a character.
uint16_t readBoxScreenKey();

}  // namespace korvex::ui
