// Drawing straight onto the screen, past every window: the header box and the
// bars. Whatever falls off the screen is dropped.
#include <cstring>

#include "platform/terminal/video_memory.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

namespace detail {

void putScreenCell(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 0 || col >= platform::kScreenCols || row < 0 || row >= platform::kScreenRows) return;
    auto& video = platform::videoMemory();
    const int offset = (row * platform::kScreenCols + col) * 2;
    video.bytes[offset] = ch;
    video.bytes[offset + 1] = attr;
}

}  // namespace detail

void fillScreen(int left, int top, int right, int bottom, int fg, int bg, uint8_t ch) {
    const uint8_t attr = detail::attribute(fg, bg);
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) detail::putScreenCell(col, row, ch, attr);
    }
}

void drawScreenBox(int left, int top, int right, int bottom, int hStyle, int vStyle, int fg,
                   int bg) {
    const detail::BoxChars box = detail::boxChars(hStyle, vStyle);
    const uint8_t attr = detail::attribute(fg, bg);
    detail::putScreenCell(left, top, box.topLeft, attr);
    for (int col = left + 1; col < right; ++col) {
        detail::putScreenCell(col, top, box.horizontal, attr);
        detail::putScreenCell(col, bottom, box.horizontal, attr);
    }
    detail::putScreenCell(right, top, box.topRight, attr);
    for (int row = top + 1; row < bottom; ++row) {
        detail::putScreenCell(left, row, box.vertical, attr);
        detail::putScreenCell(right, row, box.vertical, attr);
    }
    detail::putScreenCell(right, bottom, box.bottomRight, attr);
    detail::putScreenCell(left, bottom, box.bottomLeft, attr);
}

void writeScreen(int col, int row, int fg, int bg, const char* text) {
    if (text == nullptr) return;
    const int length = static_cast<int>(std::strlen(text));
    int start = col;
    if (col == -1) start = (platform::kScreenCols - length) / 2;
    const uint8_t attr = detail::attribute(fg, bg);
    for (int i = 0; i < length; ++i) {
        const int c = start + i;
        if (c >= platform::kScreenCols) break;
        detail::putScreenCell(c, row, static_cast<uint8_t>(text[i]), attr);
    }
}

}  // namespace korvex::ui
