// Drawing into a window's own cells: border, clearing, text at a place or at
// the window's text cursor, scrolling. A shown window's changed cells are
// copied to the screen at once. Nothing is written outside the cell array.
#include <algorithm>
#include <cstring>

#include "platform/terminal/video_memory.h"
#include "ui/desktop.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

namespace {

// Takes outer coordinates, so border cells count as inside.
bool inWindow(const Window* w, int col, int row) {
    return col >= 0 && col < w->width && row >= 0 && row < w->height;
}

// Does no range check: a caller tests inWindow first or, like drawBorder, keeps its loops within
// the window's size.
Cell& cellAt(Window* w, int col, int row) {
    return w->cells[static_cast<size_t>(row * w->width + col)];
}

// Rows are width cells apart, not interiorWidth, because interior points into the full cell array.
// In a bordered window 10 wide, interior is cell 11, so interior column 2, row 1 is cell 11 + 12 =
// 23: outer column 3, row 2.
Cell& interiorCell(Window* w, int col, int row) {
    return w->interior[row * w->width + col];
}

// Outer column and row of the first interior cell.
int interiorLeft(const Window* w) {
    // The offset of interior in cells, split by the window's width: offset 11 at width 10 gives
    // column 1 and, in interiorTop, row 1. The max keeps a window of width 0 from dividing by
    // zero.
    return static_cast<int>(w->interior - w->cells.data()) % std::max(w->width, 1);
}
int interiorTop(const Window* w) {
    return static_cast<int>(w->interior - w->cells.data()) / std::max(w->width, 1);
}

void fillInteriorRow(Window* w, int row, uint8_t ch, uint8_t attr) {
    for (int col = 0; col < w->interiorWidth; ++col) interiorCell(w, col, row) = {ch, attr};
}

void copyInteriorRow(Window* w, int from, int to) {
    for (int col = 0; col < w->interiorWidth; ++col) {
        interiorCell(w, col, to) = interiorCell(w, col, from);
    }
}

// Changes the cells only; the caller redraws. Positive lines move the text up, negative ones down,
// and the rows set free are blanked in attr.
void scrollInterior(Window* w, int lines, uint8_t attr) {
    const int height = w->interiorHeight;
    if (lines > 0) {
        // With lines at the full height nothing is copied and the whole interior is blanked.
        lines = std::min(lines, height);
        for (int row = 0; row + lines < height; ++row) copyInteriorRow(w, row + lines, row);
        for (int row = height - lines; row < height; ++row) fillInteriorRow(w, row, ' ', attr);
    } else if (lines < 0) {
        lines = std::min(-lines, height);
        // Moving down has to run from the bottom for the same reason.
        for (int row = height - 1; row - lines >= 0; --row) copyInteriorRow(w, row - lines, row);
        for (int row = 0; row < lines; ++row) fillInteriorRow(w, row, ' ', attr);
    }
}

}  // namespace

namespace detail {

void resolveColours(const Window* window, int& fg, int& bg) {
    const ColourPair fallback{7, 0};
    const ColourPair& pair = window->colours != nullptr ? *window->colours : fallback;
    // The two colours fall back separately, so a call may give one and inherit the other.
    if (fg == -1) fg = pair.fg;
    if (bg == -1) bg = pair.bg;
}

// The text cursor counts from the interior, hence the inset of 1 for a bordered window. A hidden
// window leaves the hardware cursor alone; showWindow does not call this, so a position set before
// showing waits for a later call.
void placeHardwareCursor(const Window* window) {
    if (window->level == 0) return;
    const int inset = window->border != nullptr ? 1 : 0;
    auto& video = window->desktop->video;
    video.cursorCol =
        std::clamp(window->left + window->cursorCol + inset, 0, platform::kScreenCols - 1);
    video.cursorRow =
        std::clamp(window->top + window->cursorRow + inset, 0, platform::kScreenRows - 1);
}

}  // namespace detail

// A style or colour of -1 is taken from the descriptor, and the values used are written back to
// it, so a later call with -1 repeats them. The window keeps the descriptor's pointer: one passed
// in must live as long as the window uses it.
void drawBorder(Window* window, BorderDescriptor* descriptor, int hStyle, int vStyle, int fg,
                int bg) {
    if (window == nullptr) return;
    if (descriptor == nullptr) descriptor = &window->ownBorder;
    if (hStyle == -1) hStyle = descriptor->hStyle;
    if (vStyle == -1) vStyle = descriptor->vStyle;
    if (fg == -1) fg = descriptor->fg;
    if (bg == -1) bg = descriptor->bg;

    const detail::BoxChars box = detail::boxChars(hStyle, vStyle);
    const uint8_t attr = detail::attribute(fg, bg);
    const int width = window->width;
    const int height = window->height;
    // An empty window has no edge cells; width - 1 would index before the array.
    if (width > 0 && height > 0) {
        for (int row = 1; row < height - 1; ++row) {
            cellAt(window, 0, row) = {box.vertical, attr};
            cellAt(window, width - 1, row) = {box.vertical, attr};
        }
        for (int col = 1; col < width - 1; ++col) {
            cellAt(window, col, 0) = {box.horizontal, attr};
            cellAt(window, col, height - 1) = {box.horizontal, attr};
        }
        cellAt(window, 0, 0) = {box.topLeft, attr};
        cellAt(window, width - 1, 0) = {box.topRight, attr};
        cellAt(window, 0, height - 1) = {box.bottomLeft, attr};
        cellAt(window, width - 1, height - 1) = {box.bottomRight, attr};
    }
    // The interior shrinks to the cells within the border: a 20 x 5 window gets 18 x 3, starting
    // at cell 21. A window too thin for that gets an interior of size 0, which clearWindow and
    // putText leave untouched.
    if (width >= 2 && height >= 2) {
        window->interior = window->cells.data() + width + 1;
        window->interiorWidth = static_cast<int>(width - 2);
        window->interiorHeight = static_cast<int>(height - 2);
    } else {
        window->interior = window->cells.data();
        window->interiorWidth = 0;
        window->interiorHeight = 0;
    }
    descriptor->fg = fg;
    descriptor->bg = bg;
    descriptor->hStyle = hStyle;
    descriptor->vStyle = vStyle;
    window->border = descriptor;
    redrawWindow(window);
}

// Fills the interior only, so a border stays, and does not move the text cursor. The pair used
// becomes the window's, by pointer, and supplies the colours of later calls that pass -1.
void clearWindow(Window* window, ColourPair* pair, int fg, int bg, int ch) {
    if (window == nullptr) return;
    if (pair == nullptr) pair = window->colours != nullptr ? window->colours : &window->ownColours;
    if (fg == -1) fg = pair->fg;
    if (bg == -1) bg = pair->bg;
    const uint8_t fillChar = ch == -1 ? ' ' : static_cast<uint8_t>(ch);
    const uint8_t attr = detail::attribute(fg, bg);
    for (int row = 0; row < window->interiorHeight; ++row)
        fillInteriorRow(window, row, fillChar, attr);
    pair->fg = fg;
    pair->bg = bg;
    window->colours = pair;
    redrawWindow(window);
}

void writeText(Window* window, int col, int row, int fg, int bg, const char* text) {
    if (window == nullptr || text == nullptr) return;
    const int length = static_cast<int>(std::strlen(text));
    // Centred text wider than the window loses both ends: 14 characters in a width of 10 start at
    // column -2, and the loop skips the first two and the last two.
    const int startCol = col == -1 ? (window->width - length) / 2 : col;
    const int r = row == -1 ? (window->height - 1) / 2 : row;
    if (r < 0 || r >= window->height) return;
    detail::resolveColours(window, fg, bg);
    const uint8_t attr = detail::attribute(fg, bg);
    for (int i = 0; i < length; ++i) {
        const int c = startCol + i;
        if (!inWindow(window, c, r)) continue;
        cellAt(window, c, r) = {static_cast<uint8_t>(text[i]), attr};
    }
    // One redraw for the whole row, after the last cell is stored.
    detail::redrawWindowRow(window, r);
}

void writeChar(Window* window, int col, int row, int fg, int bg, uint8_t ch) {
    if (window == nullptr) return;
    const int c = col == -1 ? (window->width - 1) / 2 : col;
    const int r = row == -1 ? (window->height - 1) / 2 : row;
    if (!inWindow(window, c, r)) return;
    detail::resolveColours(window, fg, bg);
    cellAt(window, c, r) = {ch, detail::attribute(fg, bg)};
    detail::redrawWindowCell(window, c, r);
}

void setCursor(Window* window, int col, int row) {
    if (window == nullptr) return;
    // Stored as given, even outside the window; putText and placeHardwareCursor each clamp it when
    // they use it.
    window->cursorCol = col;
    window->cursorRow = row;
    detail::placeHardwareCursor(window);
}

// Writes from the text cursor on, wrapping at the interior's right edge and scrolling at its end.
// Control characters, a newline included, are stored as ordinary cells.
void putText(Window* window, int fg, int bg, const char* text) {
    if (window == nullptr || text == nullptr) return;
    const int width = window->interiorWidth;
    const int height = window->interiorHeight;
    if (width <= 0 || height <= 0) return;
    detail::resolveColours(window, fg, bg);
    const uint8_t attr = detail::attribute(fg, bg);
    // A cursor put outside the interior starts writing at its nearest edge.
    int col = std::clamp<int>(window->cursorCol, 0, width - 1);
    int row = std::clamp<int>(window->cursorRow, 0, height - 1);
    for (const char* p = text; *p != '\0'; ++p) {
        interiorCell(window, col, row) = {static_cast<uint8_t>(*p), attr};
        // Kept for the redraw below, since col and row move on first.
        const int writtenCol = col;
        const int writtenRow = row;
        if (col < width - 1) {
            ++col;
        } else {
            col = 0;
            if (row < height - 1) {
                ++row;
            } else {
                // Filling the last cell scrolls at once, not at the next character. In an 18 x 3
                // interior with the cursor at (17, 2), writing "AB" leaves A at (17, 1), B at (0,
                // 2) and the cursor at (1, 2).
                scrollInterior(window, 1, attr);
                redrawWindow(window);
                // The full redraw has already shown the character, which now stands one row
                // higher.
                continue;
            }
        }
        // redrawWindowCell counts from the outer corner, so the interior's offset is added.
        detail::redrawWindowCell(window, interiorLeft(window) + writtenCol,
                                 interiorTop(window) + writtenRow);
    }
    setCursor(window, static_cast<int>(col), static_cast<int>(row));
}

// The text cursor stays where it is; only the cells move.
void scrollWindow(Window* window, int lines, int fg, int bg) {
    if (window == nullptr || lines == 0) return;
    detail::resolveColours(window, fg, bg);
    scrollInterior(window, lines, detail::attribute(fg, bg));
    redrawWindow(window);
}

}  // namespace korvex::ui
