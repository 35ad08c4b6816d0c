/*
 * Draws a list of files in ListWindow and changes its include marks. The rows come through the
 * desktop's selectionRows, which setSelectionRows must set first; the marks are kept there, and
 * the screen only mirrors them. Position and visible range come from the desktop's listView.
 */
#include "ui/selection_list.h"

#include "ui/desktop.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/window.h"

namespace korvex::ui {

namespace {

constexpr int kMarkCol = 4;
constexpr int kNameCol = 10;
constexpr int kTypeCol = 19;
constexpr int kCommentCol = 27;
constexpr uint8_t kMarkChar = 0xFE;

void putAt(Desktop& d, int col, int row, const char* text) {
    setCursor(d.ListWindow, col, row);
    putText(d.ListWindow, LIGHTGRAY, BLACK, text);
}

// Gives 0 without rows, so the loops over this count never touch a null pointer.
int rowCount(const Desktop& d) {
    return d.selectionRows != nullptr ? d.selectionRows->rowCount() : 0;
}

}  // namespace

void setSelectionRows(Desktop& d, SelectionRows* rows) {
    // Only the pointer is kept: the object must live until another one, or nullptr, is set.
    d.selectionRows = rows;
}

void writeSelectionRow(Desktop& d, int index, int visibleRow) {
    SelectionRows* rows = d.selectionRows;
    if (rows == nullptr) return;
    const SelectionRowText text = rows->rowText(index);
    const char mark[2] = {static_cast<char>(rows->included(index) ? kMarkChar : ' '), 0};
    putAt(d, kMarkCol, visibleRow, mark);
    // Padded to 8 with blanks, so a short name covers what a longer one left in the row.
    char name[9] = "        ";
    for (int i = 0; i < 8 && text.name[i] != 0; ++i) name[i] = text.name[i];
    putAt(d, kNameCol, visibleRow, name);
    putAt(d, kTypeCol, visibleRow, text.type);
    // The comment is shown as stored, up to its terminator; zero bytes inside
    // the 42-byte field end the text.
    putAt(d, kCommentCol, visibleRow, text.comment);
}

void drawSelectionList(Desktop& d) {
    const ListView& listView = d.listView;
    clearWindow(d.ListWindow, &d.ListWindow->ownColours, LIGHTGRAY, BLACK, -1);
    for (int i = listView.top; i <= listView.bottom; ++i) drawListRow(d, kSelectionList, i, false);
    drawListRow(d, kSelectionList, listView.current, true);
}

void toggleInclude(Desktop& d) {
    SelectionRows* rows = d.selectionRows;
    if (rows == nullptr) return;
    const int current = d.listView.current;
    rows->setIncluded(current, !rows->included(current));
    // Redrawn before listDown, which moves the list on from this row.
    drawListRow(d, kSelectionList, current, true);
    listDown(d, kSelectionList);
}

void toggleIncludeExclusive(Desktop& d) {
    const ListView& listView = d.listView;
    const int count = rowCount(d);
    for (int i = 0; i < count; ++i) {
        // The current row keeps its mark here so that toggleInclude flips its true state: if it
        // was marked, no row is marked afterwards.
        if (i == listView.current) continue;
        d.selectionRows->setIncluded(i, false);
        if (i >= listView.top && i <= listView.bottom) {
            // Only rows in view need blanking: index 12 with top 10 is visible row 2.
            putAt(d, kMarkCol, static_cast<int>(i - listView.top), " ");
        }
    }
    toggleInclude(d);
}

void includeAll(Desktop& d) {
    const int count = rowCount(d);
    for (int i = 0; i < count; ++i) d.selectionRows->setIncluded(i, true);
    drawSelectionList(d);
}

void excludeAll(Desktop& d) {
    const int count = rowCount(d);
    for (int i = 0; i < count; ++i) d.selectionRows->setIncluded(i, false);
    drawSelectionList(d);
}

bool anyIncluded(const Desktop& d) {
    const int count = rowCount(d);
    for (int i = 0; i < count; ++i) {
        if (d.selectionRows->included(i)) return true;
    }
    return false;
}

}  // namespace korvex::ui
