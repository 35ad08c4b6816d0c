// Drawing straight onto the screen, past every window: the header box and the
// bars. Whatever falls off the screen is dropped.
#include <cstring>

#include "platform/terminal/video_memory.h"
#include "ui/desktop.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

namespace detail {

// The one place here that writes to video memory. The range check lets the drawing functions below
// pass positions off the screen without clipping first.
void putScreenCell(Desktop& desktop, int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 0 || col >= platform::kScreenCols || row < 0 || row >= platform::kScreenRows) return;
    auto& video = desktop.video;
    // Two bytes a cell, character then attribute, row after row: on a screen 80 wide, column 5 of
    // row 2 is at (2 * 80 + 5) * 2 = 330.
    const int offset = (row * platform::kScreenCols + col) * 2;
    video.bytes[offset] = ch;
    video.bytes[offset + 1] = attr;
}

}  // namespace detail

void fillScreen(Desktop& desktop, int left, int top, int right, int bottom, int fg, int bg,
                uint8_t ch) {
    const uint8_t attr = detail::attribute(fg, bg);
    // Both corners belong to the area; if right is less than left, or bottom less than top,
    // nothing is drawn.
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col)
            detail::putScreenCell(desktop, col, row, ch, attr);
    }
}

void drawScreenBox(Desktop& desktop, int left, int top, int right, int bottom, int hStyle,
                   int vStyle, int fg, int bg) {
    const detail::BoxChars box = detail::boxChars(hStyle, vStyle);
    const uint8_t attr = detail::attribute(fg, bg);
    detail::putScreenCell(desktop, left, top, box.topLeft, attr);
    // The edges stop short of the corners, which have characters of their own: with left 0 and
    // right 79 this covers 1 to 78.
    for (int col = left + 1; col < right; ++col) {
        detail::putScreenCell(desktop, col, top, box.horizontal, attr);
        detail::putScreenCell(desktop, col, bottom, box.horizontal, attr);
    }
    detail::putScreenCell(desktop, right, top, box.topRight, attr);
    for (int row = top + 1; row < bottom; ++row) {
        detail::putScreenCell(desktop, left, row, box.vertical, attr);
        detail::putScreenCell(desktop, right, row, box.vertical, attr);
    }
    detail::putScreenCell(desktop, right, bottom, box.bottomRight, attr);
    detail::putScreenCell(desktop, left, bottom, box.bottomLeft, attr);
}

void writeScreen(Desktop& desktop, int col, int row, int fg, int bg, const char* text) {
    if (text == nullptr) return;
    const int length = static_cast<int>(std::strlen(text));
    int start = col;
    // A col of -1 means centred: 20 characters on 80 columns start at 30. A text of 84 starts at
    // -2 and loses two characters at either end.
    if (col == -1) start = (platform::kScreenCols - length) / 2;
    const uint8_t attr = detail::attribute(fg, bg);
    for (int i = 0; i < length; ++i) {
        const int c = start + i;
        // Past the right edge nothing more can show, while characters left of column 0 are dropped
        // one by one.
        if (c >= platform::kScreenCols) break;
        detail::putScreenCell(desktop, c, row, static_cast<uint8_t>(text[i]), attr);
    }
}

}  // namespace korvex::ui
