// What a desktop's window tables hold, read back by the window tests: the
// window shown at a level (255 is the desktop's), the window with an id, and
// the id of the window that owns a screen cell (0 when none). nullptr or 0
// outside the tables.
#pragma once

#include "ui/desktop.h"
#include "ui/window.h"

namespace korvex::ui {

inline Window* windowAtLevel(const Desktop& desktop, int level) {
    if (level < 0 || level >= Desktop::kLevels) return nullptr;
    return desktop.levels[level];
}

inline Window* windowById(const Desktop& desktop, int id) {
    if (id < 1 || id >= Desktop::kTableSlots) return nullptr;
    return desktop.windows[id].get();
}

inline int cellOwner(const Desktop& desktop, int col, int row) {
    if (col < 0 || col >= Desktop::kMapCols || row < 0 || row >= Desktop::kMapRows) return 0;
    return desktop.owner[row][col];
}

}  // namespace korvex::ui
