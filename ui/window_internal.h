// Pieces shared by the files of the window layer; not for the screens.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui::detail {

// Attribute byte: foreground in bits 0-3, background in bits 4-7.
inline uint8_t attribute(int fg, int bg) {
    return static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x0F) << 4));
}

// The six box characters in the order top-left, horizontal, top-right,
// vertical, bottom-right, bottom-left for a pair of style letters.
struct BoxChars {
    uint8_t topLeft, horizontal, topRight, vertical, bottomRight, bottomLeft;
};
BoxChars boxChars(int hStyle, int vStyle);

// Stores one cell into the video memory model; cells off the screen are
// dropped.
void putScreenCell(Desktop& desktop, int col, int row, uint8_t ch, uint8_t attr);

// Copies the visible cells of one row of a shown window (row counted from the
// window's outer top edge) or of the whole window to the screen.
void redrawWindowRow(Window* window, int row);
void redrawWindowCell(Window* window, int col, int row);

// The pair a call with colour -1 falls back on: the pair last used by
// clearWindow, else light grey on black.
void resolveColours(const Window* window, int& fg, int& bg);

// Moves the hardware cursor to the window's text cursor when it is shown.
void placeHardwareCursor(const Window* window);

// Remembers the cursor shape found at start and forgets any shape kept by
// hideCursor.
void noteStartCursorShape(Desktop& desktop);
void restoreStartCursorShape(Desktop& desktop);

}  // namespace korvex::ui::detail
