/*
 * Moves a highlight and a window of kVisibleRows rows over a list, keeping the position in the
 * desktop's listView. navigateList turns a key into a move. Small moves redraw the two rows
 * concerned, after a one-line scroll at the edge; larger ones just change the viewport and report
 * 1, upon which navigateList calls the list's drawAll. Row numbers are list indexes, and the place
 * in the window is the index minus top. As one listView serves both lists, it must be saved or
 * reset when another list takes over.
 */
#include "ui/list_view.h"

#include <algorithm>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "ui/desktop.h"
#include "ui/list_windows.h"
#include "ui/selection_list.h"
#include "ui/window.h"

namespace korvex::ui {

namespace {

// With 17 visible rows, top 10 gives bottom 26, or 20 if the list ends at row 20.
int bottomFor(const ListView& listView, int top) {
    return static_cast<int>(std::min<int>(top + kVisibleRows - 1, listView.last));
}

// The descriptor holds a pointer to a member, so one constant descriptor works with whichever
// desktop is passed.
Window* windowOf(Desktop& d, ListId which) {
    return d.*(which->window);
}

// Sets the attribute of the highlight cells of a visible row on the screen.
void paintRow(Desktop& d, ListId which, int visibleRow, uint8_t attr) {
    // Writes straight to the screen cells, so a hidden window has to be skipped or the colour
    // would land on whatever is shown there.
    Window* w = windowOf(d, which);
    if (w == nullptr || w->level == 0) return;
    const int cells = which->highlightCells;
    const int row = w->top + 1 + visibleRow;
    const int startCol = w->left + 2;
    if (row < 0 || row >= platform::kScreenRows) return;
    auto& video = d.video;
    for (int i = 0; i < cells; ++i) {
        const int col = startCol + i;
        if (col < 0 || col >= platform::kScreenCols) break;
        video.bytes[(row * platform::kScreenCols + col) * 2 + 1] = attr;
    }
}

// Both rows must lie between top and bottom, as drawListRow ignores others; a move that scrolls
// therefore changes the viewport first.
void moveHighlight(Desktop& d, ListId which, int to) {
    drawListRow(d, which, d.listView.current, false);
    d.listView.current = to;
    drawListRow(d, which, d.listView.current, true);
}

}  // namespace

// The highlight starts two columns in, so 76 cells cover columns 2 to 77 of the 80-column window
// and leave two free on either side.
const ListDescriptor selectionListDescriptor{&Desktop::ListWindow, 76, &writeSelectionRow,
                                             &drawSelectionList};

void drawListRow(Desktop& d, ListId which, int index, bool highlighted) {
    const ListView& listView = d.listView;
    if (index < listView.top || index > listView.bottom) return;
    const int visibleRow = static_cast<int>(index - listView.top);
    // The text goes first and the attribute is laid over it. The background colour is in the high
    // four bits, the text colour in the low four.
    which->writeRow(d, index, visibleRow);
    const uint8_t attr = highlighted ? static_cast<uint8_t>(LIGHTGRAY * 16 + BLACK)
                                     : static_cast<uint8_t>(BLACK * 16 + LIGHTGRAY);
    paintRow(d, which, visibleRow, attr);
}

// 40 rows give last 39 and bottom 16; 5 rows give 4 for both. Nothing is drawn here.
void resetListView(Desktop& d, int count) {
    ListView& listView = d.listView;
    listView.first = 0;
    listView.current = 0;
    listView.top = 0;
    listView.count = count;
    listView.last = static_cast<int>(count - 1);
    listView.bottom = static_cast<int>(std::min<int>(kVisibleRows - 1, listView.last));
}

// There is a single saved copy, so a second save before a restore replaces the first.
void saveListView(Desktop& d) {
    d.savedListView = d.listView;
}
void restoreListView(Desktop& d) {
    d.listView = d.savedListView;
}

void listUp(Desktop& d, ListId which) {
    ListView& listView = d.listView;
    if (listView.current == listView.first) return;
    // On the top row the window scrolls to free a line: top 5 and bottom 21 become 4 and 20, and
    // moveHighlight then writes row 4 into it.
    if (listView.current == listView.top) {
        scrollWindow(windowOf(d, which), -1, LIGHTGRAY, BLACK);
        --listView.top;
        listView.bottom = bottomFor(listView, listView.top);
    }
    moveHighlight(d, which, static_cast<int>(listView.current - 1));
}

void listDown(Desktop& d, ListId which) {
    ListView& listView = d.listView;
    if (listView.current == listView.last) return;
    if (listView.current == listView.bottom) {
        scrollWindow(windowOf(d, which), 1, LIGHTGRAY, BLACK);
        ++listView.top;
        listView.bottom = bottomFor(listView, listView.top);
    }
    moveHighlight(d, which, static_cast<int>(listView.current + 1));
}

// The highlight goes to the top row of the new page. On the first page the result is 0 and the
// highlight stays where it is, even if it is lower down.
int listPageUp(Desktop& d) {
    ListView& listView = d.listView;
    if (listView.top == listView.first) return 0;
    listView.top = static_cast<int>(std::max<int>(listView.top - kVisibleRows, listView.first));
    listView.current = listView.top;
    listView.bottom = bottomFor(listView, listView.top);
    return 1;
}

int listPageDown(Desktop& d) {
    ListView& listView = d.listView;
    if (listView.bottom == listView.last) return 0;
    listView.bottom =
        static_cast<int>(std::min<int>(listView.bottom + kVisibleRows, listView.last));
    // A bottom short of last means a full window, so top cannot fall before the first row. With 40
    // rows the pages start at 0, 17 and 23; the last one overlaps so that it stays full.
    listView.top = static_cast<int>(listView.bottom - (kVisibleRows - 1));
    listView.current = listView.top;
    return 1;
}

// When the first row is already visible moveHighlight does all the drawing, so 0 is returned;
// otherwise the caller must redraw the list.
int listHome(Desktop& d, ListId which) {
    ListView& listView = d.listView;
    if (listView.top == listView.first) {
        if (listView.current != listView.first) moveHighlight(d, which, listView.first);
        return 0;
    }
    listView.top = listView.current = listView.first;
    listView.bottom = bottomFor(listView, listView.first);
    return 1;
}

int listEnd(Desktop& d, ListId which) {
    ListView& listView = d.listView;
    if (listView.bottom == listView.last) {
        if (listView.current != listView.last) moveHighlight(d, which, listView.last);
        return 0;
    }
    listView.bottom = listView.last;
    // 40 rows end with top 23 and bottom 39.
    listView.top = static_cast<int>(listView.last - (kVisibleRows - 1));
    listView.current = listView.last;
    return 1;
}

bool navigateList(Desktop& d, ListId which, uint16_t key) {
    int redraw = 0;
    switch (key) {
        case platform::keys::kUp:
            listUp(d, which);
            break;
        case platform::keys::kDown:
            listDown(d, which);
            break;
        case platform::keys::kHome:
            redraw = listHome(d, which);
            break;
        case platform::keys::kEnd:
            redraw = listEnd(d, which);
            break;
        case platform::keys::kPgUp:
            redraw = listPageUp(d);
            break;
        case platform::keys::kPgDn:
            redraw = listPageDown(d);
            break;
        default:
            return false;
    }
    if (redraw) which->drawAll(d);
    // True means that the key belongs to the list, even if the highlight was already at the end
    // and nothing moved.
    return true;
}

}  // namespace korvex::ui
