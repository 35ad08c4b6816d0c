#include "ui/list_view.h"

#include <algorithm>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "ui/list_windows.h"
#include "ui/selection_list.h"
#include "ui/window.h"

namespace korvex::ui {

ListView listView;

namespace {

ListView g_saved;

int bottomFor(int top) {
    return static_cast<int>(std::min<int>(top + kVisibleRows - 1, listView.last));
}

Window* windowOf(ListId which) {
    return *which->window;
}

// Sets the attribute of the highlight cells of a visible row on the screen.
void paintRow(ListId which, int visibleRow, uint8_t attr) {
    Window* w = windowOf(which);
    if (w == nullptr || w->level == 0) return;
    const int cells = which->highlightCells;
    const int row = w->top + 1 + visibleRow;
    const int startCol = w->left + 2;
    if (row < 0 || row >= platform::kScreenRows) return;
    auto& video = platform::videoMemory();
    for (int i = 0; i < cells; ++i) {
        const int col = startCol + i;
        if (col < 0 || col >= platform::kScreenCols) break;
        video.bytes[(row * platform::kScreenCols + col) * 2 + 1] = attr;
    }
}

void moveHighlight(ListId which, int to) {
    drawListRow(which, listView.current, false);
    listView.current = to;
    drawListRow(which, listView.current, true);
}

}  // namespace

const ListDescriptor selectionListDescriptor{&ListWindow, 76, &writeSelectionRow,
                                             &drawSelectionList};

void drawListRow(ListId which, int index, bool highlighted) {
    if (index < listView.top || index > listView.bottom) return;
    const int visibleRow = static_cast<int>(index - listView.top);
    which->writeRow(index, visibleRow);
    const uint8_t attr = highlighted ? static_cast<uint8_t>(LIGHTGRAY * 16 + BLACK)
                                     : static_cast<uint8_t>(BLACK * 16 + LIGHTGRAY);
    paintRow(which, visibleRow, attr);
}

void resetListView(int count) {
    listView.first = 0;
    listView.current = 0;
    listView.top = 0;
    listView.count = count;
    listView.last = static_cast<int>(count - 1);
    listView.bottom = static_cast<int>(std::min<int>(kVisibleRows - 1, listView.last));
}

void saveListView() {
    g_saved = listView;
}
void restoreListView() {
    listView = g_saved;
}

void listUp(ListId which) {
    if (listView.current == listView.first) return;
    if (listView.current == listView.top) {
        scrollWindow(windowOf(which), -1, LIGHTGRAY, BLACK);
        --listView.top;
        listView.bottom = bottomFor(listView.top);
    }
    moveHighlight(which, static_cast<int>(listView.current - 1));
}

void listDown(ListId which) {
    if (listView.current == listView.last) return;
    if (listView.current == listView.bottom) {
        scrollWindow(windowOf(which), 1, LIGHTGRAY, BLACK);
        ++listView.top;
        listView.bottom = bottomFor(listView.top);
    }
    moveHighlight(which, static_cast<int>(listView.current + 1));
}

int listPageUp() {
    if (listView.top == listView.first) return 0;
    listView.top = static_cast<int>(std::max<int>(listView.top - kVisibleRows, listView.first));
    listView.current = listView.top;
    listView.bottom = bottomFor(listView.top);
    return 1;
}

int listPageDown() {
    if (listView.bottom == listView.last) return 0;
    listView.bottom =
        static_cast<int>(std::min<int>(listView.bottom + kVisibleRows, listView.last));
    listView.top = static_cast<int>(listView.bottom - (kVisibleRows - 1));
    listView.current = listView.top;
    return 1;
}

int listHome(ListId which) {
    if (listView.top == listView.first) {
        if (listView.current != listView.first) moveHighlight(which, listView.first);
        return 0;
    }
    listView.top = listView.current = listView.first;
    listView.bottom = bottomFor(listView.first);
    return 1;
}

int listEnd(ListId which) {
    if (listView.bottom == listView.last) {
        if (listView.current != listView.last) moveHighlight(which, listView.last);
        return 0;
    }
    listView.bottom = listView.last;
    listView.top = static_cast<int>(listView.last - (kVisibleRows - 1));
    listView.current = listView.last;
    return 1;
}

bool navigateList(ListId which, uint16_t key) {
    int redraw = 0;
    switch (key) {
        case platform::keys::kUp:
            listUp(which);
            break;
        case platform::keys::kDown:
            listDown(which);
            break;
        case platform::keys::kHome:
            redraw = listHome(which);
            break;
        case platform::keys::kEnd:
            redraw = listEnd(which);
            break;
        case platform::keys::kPgUp:
            redraw = listPageUp();
            break;
        case platform::keys::kPgDn:
            redraw = listPageDown();
            break;
        default:
            return false;
    }
    if (redraw) which->drawAll();
    return true;
}

}  // namespace korvex::ui
