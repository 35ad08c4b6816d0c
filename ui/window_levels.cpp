// The window table, the levels windows are shown at and the map of which
// window owns each screen cell; creating, showing, hiding and redrawing.
#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

#include "platform/terminal/video_memory.h"
#include "ui/desktop.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

namespace {

constexpr int kTableSlots = Desktop::kTableSlots;
constexpr int kLevels = Desktop::kLevels;
// Set apart from the other levels: makeRoomAt never moves a window into or out of it, and
// highestLevel does not count it.
constexpr int kBottomLevel = 255;
constexpr int kMapRows = Desktop::kMapRows;
constexpr int kMapCols = Desktop::kMapCols;

// The part of a window's rectangle that lies on the map or on the screen.
struct Span {
    // All four edges are inclusive, so a span with left > right or top > bottom is empty and the
    // loops over it do nothing.
    int left, top, right, bottom;
};

// A window 10 wide at column -3 covers -3 to 6 and is clipped to 0 to 6. One wholly outside, or of
// width 0, comes out empty.
Span clipped(int left, int top, int right, int bottom, int cols, int rows) {
    return {std::max(left, 0), std::max(top, 0), std::min(right, cols - 1),
            std::min(bottom, rows - 1)};
}

Span onMap(const Window* w) {
    return clipped(w->left, w->top, w->right, w->bottom, kMapCols, kMapRows);
}

Span onScreen(const Window* w) {
    return clipped(w->left, w->top, w->right, w->bottom, platform::kScreenCols,
                   platform::kScreenRows);
}

Span intersect(const Span& a, const Span& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Makes w the owner of its cells within area, whoever had them before. Callers therefore claim
// from the bottom level towards the top, so that the window nearest the top has the last word.
void claim(const Window* w, const Span& area) {
    const Span s = intersect(onMap(w), area);
    for (int row = s.top; row <= s.bottom; ++row) {
        for (int col = s.left; col <= s.right; ++col)
            w->desktop->owner[row][col] = static_cast<uint8_t>(w->id);
    }
}

void claim(const Window* w) {
    claim(w, onMap(w));
}

// Copies the cells of w inside area that w owns to the screen.
void copyVisible(const Window* w, const Span& area) {
    // The owner map is read at screen positions, so it must be at least as large as the screen.
    const Span s = intersect(onScreen(w), area);
    for (int row = s.top; row <= s.bottom; ++row) {
        for (int col = s.left; col <= s.right; ++col) {
            if (w->desktop->owner[row][col] != w->id) continue;
            // Indexed from the window's real left and top, not the clipped ones: for a window at
            // column -3, screen column 0 shows its cell column 3.
            const Cell& cell =
                w->cells[static_cast<size_t>((row - w->top) * w->width + (col - w->left))];
            detail::putScreenCell(*w->desktop, col, row, cell.ch, cell.attr);
        }
    }
}

void placeAt(Window* w, int col, int row) {
    w->left = static_cast<int>(col);
    w->top = static_cast<int>(row);
    w->right = static_cast<int>(col + w->width - 1);
    w->bottom = static_cast<int>(row + w->height - 1);
    // Two bytes for each screen cell, character and attribute.
    w->videoOffset = static_cast<int>((row * platform::kScreenCols + col) * 2);
}

// Makes room at level by moving the windows at it and at the occupied levels
// right below it one level down. False when that would reach the bottom level.
bool makeRoomAt(Desktop& d, int level) {
    // Nothing is shown at or below this level except perhaps the bottom window, so there is
    // nothing to move.
    if (level > d.highestLevel) {
        d.highestLevel = level;
        return true;
    }
    if (d.levels[level] == nullptr) return true;
    // Finds the first gap below: with windows at 3, 4 and 6 and level 3 wanted, free is 5, and
    // only 4 and 3 move, to 5 and 4.
    int free = level;
    while (free < kBottomLevel && d.levels[free] != nullptr) ++free;
    // Refused before any window has moved, so a failed call leaves the levels as they were.
    if (free == kBottomLevel) return false;
    // Starts next to the gap so that no entry is overwritten before it has moved. The order of the
    // windows stays the same, so their claims on the map among themselves still hold.
    for (int l = free - 1; l >= level; --l) {
        d.levels[l + 1] = d.levels[l];
        d.levels[l + 1]->level = static_cast<int>(l + 1);
    }
    d.levels[level] = nullptr;
    d.highestLevel = std::max(d.highestLevel, free);
    return true;
}

}  // namespace

// Returns the table slot as id, or -1 without memory for the record, -2 without memory for the
// cells, -3 when the table is full. On failure window stays nullptr and the unfinished record is
// freed. The new window is hidden and has no border, so its interior is the whole window.
int createWindow(Desktop& desktop, Window*& window, int width, int height) {
    window = nullptr;
    width = std::max(width, 0);
    height = std::max(height, 0);

    std::unique_ptr<Window> w = desktop.windowMemory().newWindow();
    if (w == nullptr) return -1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // At least one cell, so that interior always points at a cell.
    if (!desktop.windowMemory().newCells(w->cells, count == 0 ? 1 : count)) return -2;
    // Slot 0 is never used, because 0 in the owner map means that no window has the cell.
    int id = 1;
    while (id < kTableSlots && desktop.windows[id] != nullptr) ++id;
    if (id == kTableSlots) return -3;
    w->width = width;
    w->height = height;
    w->interior = w->cells.data();
    w->interiorWidth = width;
    w->interiorHeight = height;
    w->level = 0;
    w->id = id;
    w->desktop = &desktop;
    // Taken before the move; the record itself stays at the same address when its ownership passes
    // to the table.
    window = w.get();
    desktop.windows[id] = std::move(w);
    return id;
}

// Shows a hidden window; one already shown must be hidden first. A col or row of -1 centres it on
// that axis. A level in use is freed by pushing its window down, except the bottom level, which
// must be empty.
int showWindow(Window* window, int col, int row, int level) {
    if (window == nullptr || window->level != 0 || level < 1 || level > kBottomLevel) return -1;
    if (col == -1) col = static_cast<int>((platform::kScreenCols - window->width) / 2);
    if (row == -1) row = static_cast<int>((platform::kScreenRows - window->height) / 2);

    Desktop& d = *window->desktop;
    if (level == kBottomLevel) {
        if (d.levels[kBottomLevel] != nullptr) return -1;
        d.levels[kBottomLevel] = window;
        window->level = kBottomLevel;
        placeAt(window, col, row);
        claim(window);
        // The new window has claimed its whole rectangle; the windows above it now take back the
        // cells where they cover it.
        for (int l = kBottomLevel - 1; l >= 1; --l) {
            if (d.levels[l] != nullptr) claim(d.levels[l]);
        }
    } else {
        if (!makeRoomAt(d, level)) return -1;
        d.levels[level] = window;
        window->level = level;
        placeAt(window, col, row);
        claim(window);
        for (int l = level - 1; l >= 1; --l) {
            if (d.levels[l] != nullptr) claim(d.levels[l]);
        }
    }
    // Only the new window needs drawing: the cells it did not win look as they did before.
    copyVisible(window, onScreen(window));
    return 0;
}

int hideWindow(Window* window) {
    if (window == nullptr || window->level == 0) return -1;
    Desktop& d = *window->desktop;
    // Taken out of the levels before the claims below, or the window would get its own cells back.
    // The gap stays; windows pushed down earlier do not move up again.
    d.levels[window->level] = nullptr;
    window->level = 0;
    d.highestLevel = 0;
    for (int l = kBottomLevel - 1; l >= 1; --l) {
        if (d.levels[l] != nullptr) {
            d.highestLevel = l;
            break;
        }
    }

    // Hand the cells back to whatever lies beneath, the topmost claiming last.
    const Span vacated = onMap(window);
    for (int row = vacated.top; row <= vacated.bottom; ++row) {
        // A cell that no remaining window claims keeps owner 0, and nothing is drawn over what the
        // screen shows there.
        for (int col = vacated.left; col <= vacated.right; ++col) d.owner[row][col] = 0;
    }
    for (int l = kBottomLevel; l >= 1; --l) {
        if (d.levels[l] != nullptr) claim(d.levels[l], vacated);
    }
    const Span screen = onScreen(window);
    // The order does not matter here, since each cell has one owner and copyVisible draws only
    // that window's cells.
    for (int l = kBottomLevel; l >= 1; --l) {
        if (d.levels[l] != nullptr) copyVisible(d.levels[l], screen);
    }
    return 0;
}

void redrawWindow(Window* window) {
    if (window == nullptr || window->level == 0) return;
    copyVisible(window, onScreen(window));
}

// Copies the screen as it stands into a new window and shows that at the bottom level, so that
// hiding a window above brings the old screen back. Returns the new window's id or createWindow's
// error, in which case the earlier capture stays in place.
int captureDesktop(Desktop& desktop, int width, int height) {
    Window* captured = nullptr;
    const int id = createWindow(desktop, captured, width, height);
    if (id < 0) return id;
    const platform::VideoMemory& video = desktop.video;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            Cell& cell = captured->cells[static_cast<size_t>(row * width + col)];
            if (col < platform::kScreenCols && row < platform::kScreenRows) {
                cell.ch = platform::cellChar(video, col, row);
                cell.attr = platform::cellAttr(video, col, row);
            } else {
                // Cells beyond the screen become light grey on black blanks.
                cell = {' ', 0x07};
            }
        }
    }
    // A second capture replaces the first at the bottom level.
    if (desktop.DesktopWindow != nullptr) hideWindow(desktop.DesktopWindow);
    desktop.DesktopWindow = captured;
    // Works only once the old capture is hidden, as showWindow refuses an occupied bottom level.
    showWindow(captured, 0, 0, kBottomLevel);
    return id;
}

namespace detail {

void redrawWindowRow(Window* window, int row) {
    if (window == nullptr || window->level == 0) return;
    const int screenRow = window->top + row;
    // A row outside the window gives an empty intersection in copyVisible, so nothing is drawn.
    copyVisible(window, {window->left, screenRow, window->right, screenRow});
}

void redrawWindowCell(Window* window, int col, int row) {
    if (window == nullptr || window->level == 0) return;
    const int c = window->left + col;
    const int r = window->top + row;
    copyVisible(window, {c, r, c, r});
}

}  // namespace detail

}  // namespace korvex::ui
