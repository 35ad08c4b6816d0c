// The window table, the levels windows are shown at and the map of which
// window owns each screen cell; creating, showing, hiding and redrawing.
#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

#include "platform/terminal/video_memory.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

Window* DesktopWindow = nullptr;

namespace {

constexpr int kTableSlots = 255;  // slot 0 is never used
constexpr int kLevels = 256;      // level 0 means hidden
constexpr int kBottomLevel = 255;
constexpr int kMapRows = 50;
constexpr int kMapCols = 132;

std::unique_ptr<Window> g_windows[kTableSlots];
Window* g_levels[kLevels] = {};
int g_highestLevel = 0;  // highest level in use other than the bottom one
uint8_t g_owner[kMapRows][kMapCols] = {};

class HeapWindowMemory final : public WindowMemory {
  public:
    std::unique_ptr<Window> newWindow() noexcept override {
        try {
            return std::make_unique<Window>();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    bool newCells(std::vector<Cell>& cells, std::size_t count) noexcept override {
        try {
            cells.assign(count, Cell{0, 0});
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

// Another window memory in place of the heap's (setWindowMemory), like the
// window table itself one for the whole program.
WindowMemory* g_memory = nullptr;

// The part of a window's rectangle that lies on the map or on the screen.
struct Span {
    int left, top, right, bottom;
};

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

void claim(const Window* w, const Span& area) {
    const Span s = intersect(onMap(w), area);
    for (int row = s.top; row <= s.bottom; ++row) {
        for (int col = s.left; col <= s.right; ++col)
            g_owner[row][col] = static_cast<uint8_t>(w->id);
    }
}

void claim(const Window* w) {
    claim(w, onMap(w));
}

// Copies the cells of w inside area that w owns to the screen.
void copyVisible(const Window* w, const Span& area) {
    const Span s = intersect(onScreen(w), area);
    for (int row = s.top; row <= s.bottom; ++row) {
        for (int col = s.left; col <= s.right; ++col) {
            if (g_owner[row][col] != w->id) continue;
            const Cell& cell =
                w->cells[static_cast<size_t>((row - w->top) * w->width + (col - w->left))];
            detail::putScreenCell(col, row, cell.ch, cell.attr);
        }
    }
}

void placeAt(Window* w, int col, int row) {
    w->left = static_cast<int>(col);
    w->top = static_cast<int>(row);
    w->right = static_cast<int>(col + w->width - 1);
    w->bottom = static_cast<int>(row + w->height - 1);
    w->videoOffset = static_cast<int>((row * platform::kScreenCols + col) * 2);
}

// Makes room at level by moving the windows at it and at the occupied levels
// right below it one level down. False when that would reach the bottom level.
bool makeRoomAt(int level) {
    if (level > g_highestLevel) {
        g_highestLevel = level;
        return true;
    }
    if (g_levels[level] == nullptr) return true;
    int free = level;
    while (free < kBottomLevel && g_levels[free] != nullptr) ++free;
    if (free == kBottomLevel) return false;
    for (int l = free - 1; l >= level; --l) {
        g_levels[l + 1] = g_levels[l];
        g_levels[l + 1]->level = static_cast<int>(l + 1);
    }
    g_levels[level] = nullptr;
    g_highestLevel = std::max(g_highestLevel, free);
    return true;
}

}  // namespace

WindowMemory& windowMemory() {
    static HeapWindowMemory heap;
    return g_memory != nullptr ? *g_memory : heap;
}

void setWindowMemory(WindowMemory* memory) {
    g_memory = memory;
}

int createWindow(Window*& window, int width, int height) {
    window = nullptr;
    width = std::max(width, 0);
    height = std::max(height, 0);

    std::unique_ptr<Window> w = windowMemory().newWindow();
    if (w == nullptr) return -1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // At least one cell, so that interior always points at a cell.
    if (!windowMemory().newCells(w->cells, count == 0 ? 1 : count)) return -2;
    int id = 1;
    while (id < kTableSlots && g_windows[id] != nullptr) ++id;
    if (id == kTableSlots) return -3;
    w->width = width;
    w->height = height;
    w->interior = w->cells.data();
    w->interiorWidth = width;
    w->interiorHeight = height;
    w->level = 0;
    w->id = id;
    window = w.get();
    g_windows[id] = std::move(w);
    return id;
}

int showWindow(Window* window, int col, int row, int level) {
    if (window == nullptr || window->level != 0 || level < 1 || level > kBottomLevel) return -1;
    if (col == -1) col = static_cast<int>((platform::kScreenCols - window->width) / 2);
    if (row == -1) row = static_cast<int>((platform::kScreenRows - window->height) / 2);

    if (level == kBottomLevel) {
        if (g_levels[kBottomLevel] != nullptr) return -1;
        g_levels[kBottomLevel] = window;
        window->level = kBottomLevel;
        placeAt(window, col, row);
        claim(window);
        for (int l = kBottomLevel - 1; l >= 1; --l) {
            if (g_levels[l] != nullptr) claim(g_levels[l]);
        }
    } else {
        if (!makeRoomAt(level)) return -1;
        g_levels[level] = window;
        window->level = level;
        placeAt(window, col, row);
        claim(window);
        for (int l = level - 1; l >= 1; --l) {
            if (g_levels[l] != nullptr) claim(g_levels[l]);
        }
    }
    copyVisible(window, onScreen(window));
    return 0;
}

int hideWindow(Window* window) {
    if (window == nullptr || window->level == 0) return -1;
    g_levels[window->level] = nullptr;
    window->level = 0;
    g_highestLevel = 0;
    for (int l = kBottomLevel - 1; l >= 1; --l) {
        if (g_levels[l] != nullptr) {
            g_highestLevel = l;
            break;
        }
    }

    // Hand the cells back to whatever lies beneath, the topmost claiming last.
    const Span vacated = onMap(window);
    for (int row = vacated.top; row <= vacated.bottom; ++row) {
        for (int col = vacated.left; col <= vacated.right; ++col) g_owner[row][col] = 0;
    }
    for (int l = kBottomLevel; l >= 1; --l) {
        if (g_levels[l] != nullptr) claim(g_levels[l], vacated);
    }
    const Span screen = onScreen(window);
    for (int l = kBottomLevel; l >= 1; --l) {
        if (g_levels[l] != nullptr) copyVisible(g_levels[l], screen);
    }
    return 0;
}

void redrawWindow(Window* window) {
    if (window == nullptr || window->level == 0) return;
    copyVisible(window, onScreen(window));
}

int captureDesktop(int width, int height) {
    Window* desktop = nullptr;
    const int id = createWindow(desktop, width, height);
    if (id < 0) return id;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            Cell& cell = desktop->cells[static_cast<size_t>(row * width + col)];
            if (col < platform::kScreenCols && row < platform::kScreenRows) {
                cell.ch = platform::cellChar(col, row);
                cell.attr = platform::cellAttr(col, row);
            } else {
                cell = {' ', 0x07};
            }
        }
    }
    // A second capture replaces the first at the bottom level.
    if (DesktopWindow != nullptr) hideWindow(DesktopWindow);
    DesktopWindow = desktop;
    showWindow(desktop, 0, 0, kBottomLevel);
    return id;
}

Window* windowAtLevel(int level) {
    if (level < 0 || level >= kLevels) return nullptr;
    return g_levels[level];
}

Window* windowById(int id) {
    if (id < 1 || id >= kTableSlots) return nullptr;
    return g_windows[id].get();
}

int cellOwner(int col, int row) {
    if (col < 0 || col >= kMapCols || row < 0 || row >= kMapRows) return 0;
    return g_owner[row][col];
}

void resetWindowLayer() {
    for (std::unique_ptr<Window>& w : g_windows) w.reset();
    std::fill(std::begin(g_levels), std::end(g_levels), nullptr);
    g_highestLevel = 0;
    for (auto& row : g_owner) std::fill(std::begin(row), std::end(row), 0);
    DesktopWindow = nullptr;
}

namespace detail {

void redrawWindowRow(Window* window, int row) {
    if (window == nullptr || window->level == 0) return;
    const int screenRow = window->top + row;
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
