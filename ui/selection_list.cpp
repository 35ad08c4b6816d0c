#include "ui/selection_list.h"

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

SelectionRows* g_rows = nullptr;

void putAt(int col, int row, const char* text) {
    setCursor(ListWindow, col, row);
    putText(ListWindow, LIGHTGRAY, BLACK, text);
}

int rowCount() {
    return g_rows != nullptr ? g_rows->rowCount() : 0;
}

}  // namespace

void setSelectionRows(SelectionRows* rows) {
    g_rows = rows;
}

void writeSelectionRow(int index, int visibleRow) {
    if (g_rows == nullptr) return;
    const SelectionRowText text = g_rows->rowText(index);
    const char mark[2] = {static_cast<char>(g_rows->included(index) ? kMarkChar : ' '), 0};
    putAt(kMarkCol, visibleRow, mark);
    char name[9] = "        ";
    for (int i = 0; i < 8 && text.name[i] != 0; ++i) name[i] = text.name[i];
    putAt(kNameCol, visibleRow, name);
    putAt(kTypeCol, visibleRow, text.type);
    // The comment is shown as stored, up to its terminator; zero bytes inside
    // the 42-byte field end the text.
    putAt(kCommentCol, visibleRow, text.comment);
}

void drawSelectionList() {
    clearWindow(ListWindow, &ListWindow->ownColours, LIGHTGRAY, BLACK, -1);
    for (int i = listView.top; i <= listView.bottom; ++i) drawListRow(kSelectionList, i, false);
    drawListRow(kSelectionList, listView.current, true);
}

void toggleInclude() {
    if (g_rows == nullptr) return;
    g_rows->setIncluded(listView.current, !g_rows->included(listView.current));
    drawListRow(kSelectionList, listView.current, true);
    listDown(kSelectionList);
}

void toggleIncludeExclusive() {
    const int count = rowCount();
    for (int i = 0; i < count; ++i) {
        if (i == listView.current) continue;
        g_rows->setIncluded(i, false);
        if (i >= listView.top && i <= listView.bottom) {
            putAt(kMarkCol, static_cast<int>(i - listView.top), " ");
        }
    }
    toggleInclude();
}

void includeAll() {
    const int count = rowCount();
    for (int i = 0; i < count; ++i) g_rows->setIncluded(i, true);
    drawSelectionList();
}

void excludeAll() {
    const int count = rowCount();
    for (int i = 0; i < count; ++i) g_rows->setIncluded(i, false);
    drawSelectionList();
}

bool anyIncluded() {
    const int count = rowCount();
    for (int i = 0; i < count; ++i) {
        if (g_rows->included(i)) return true;
    }
    return false;
}

}  // namespace korvex::ui
