#include "ui/selection_list.h"

#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/window.h"
#include "varfile/catalogue.h"
#include "varfile/var_types.h"

namespace korvex::ui {

namespace {

constexpr int16_t kMarkCol = 4;
constexpr int16_t kNameCol = 10;
constexpr int16_t kTypeCol = 19;
constexpr int16_t kCommentCol = 27;
constexpr uint8_t kMarkChar = 0xFE;

void putAt(int16_t col, int16_t row, const char* text) {
    setCursor(ListWindow, col, row);
    putText(ListWindow, LIGHTGRAY, BLACK, text);
}

}  // namespace

void writeSelectionRow(int16_t index, int16_t visibleRow) {
    const varfile::FileListEntry& row = varfile::fileList[index];
    const char mark[2] = {static_cast<char>(row.include ? kMarkChar : ' '), 0};
    putAt(kMarkCol, visibleRow, mark);
    char name[9] = "        ";
    for (int i = 0; i < 8 && row.displayName[i] != 0; ++i) name[i] = row.displayName[i];
    putAt(kNameCol, visibleRow, name);
    putAt(kTypeCol, visibleRow, varfile::shortName(row.kind));
    // The comment is shown as stored, up to its terminator; zero bytes inside
    // the 42-byte field end the text.
    putAt(kCommentCol, visibleRow, varfile::fileComments[index]);
}

void drawSelectionList() {
    clearWindow(ListWindow, &ListWindow->ownColours, LIGHTGRAY, BLACK, -1);
    for (int16_t i = listView.top; i <= listView.bottom; ++i) drawListRow(kSelectionList, i, false);
    drawListRow(kSelectionList, listView.current, true);
}

void toggleInclude() {
    varfile::FileListEntry& row = varfile::fileList[listView.current];
    row.include = row.include ? 0 : 0xFF;
    drawListRow(kSelectionList, listView.current, true);
    listDown(kSelectionList);
}

void toggleIncludeExclusive() {
    for (int16_t i = 0; i < varfile::fileListCount; ++i) {
        if (i == listView.current) continue;
        varfile::fileList[i].include = 0;
        if (i >= listView.top && i <= listView.bottom) {
            putAt(kMarkCol, static_cast<int16_t>(i - listView.top), " ");
        }
    }
    toggleInclude();
}

void includeAll() {
    for (int16_t i = 0; i < varfile::fileListCount; ++i) varfile::fileList[i].include = 0xFF;
    drawSelectionList();
}

void excludeAll() {
    for (int16_t i = 0; i < varfile::fileListCount; ++i) varfile::fileList[i].include = 0;
    drawSelectionList();
}

bool anyIncluded() {
    for (int16_t i = 0; i < varfile::fileListCount; ++i) {
        if (varfile::fileList[i].include) return true;
    }
    return false;
}

}  // namespace korvex::ui
