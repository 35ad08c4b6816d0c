/*
 * Keeps a list of names, types and statuses in StatusWindow: rows are added at the bottom while an
 * operation runs, and the user can browse them afterwards. startStatusList must come first, since
 * adding rows moves on the listView it resets. The list-view functions call back through
 * statusListDescriptor without passing any rows, so drawing and browsing publish theirs in the
 * desktop's shownStatusRows for the length of the call.
 */
#include "ui/status_list.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "ui/bars.h"
#include "ui/desktop.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/window.h"

namespace korvex::ui {

namespace {

constexpr int kNameCol = 4;
constexpr int kTypeCol = 13;
constexpr int kStatusCol = 21;

void putAt(Desktop& d, int col, int row, const char* text) {
    setCursor(d.StatusWindow, col, row);
    putText(d.StatusWindow, LIGHTGRAY, BLACK, text);
}

void putName(Desktop& d, const char* name, int row) {
    char shown[9] = "        ";
    for (int i = 0; i < 8 && name[i] != 0; ++i) shown[i] = name[i];
    putAt(d, kNameCol, row, shown);
}

// The rows the list moves (list_view.h) draw, the desktop's shownStatusRows:
// set only while drawStatusList or browseStatusList runs, so that no screen's
// rows outlive the call that shows them.
class Showing {
  public:
    Showing(Desktop& d, const StatusRows& rows) : d_(d), previous_(d.shownStatusRows) {
        d.shownStatusRows = &rows;
    }
    // Puts back the earlier rows rather than null, because the calls nest: drawShownList may run
    // drawStatusList inside browseStatusList, which still needs its rows afterwards.
    ~Showing() { d_.shownStatusRows = previous_; }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;

  private:
    Desktop& d_;
    const StatusRows* previous_;
};

void writeShownRow(Desktop& d, int index, int visibleRow) {
    const StatusRows* shown = d.shownStatusRows;
    // listView may name an index the shown rows do not have; such a row is not written.
    if (shown != nullptr && index < shown->count()) writeStatusRow(d, *shown, index, visibleRow);
}

void drawShownList(Desktop& d) {
    if (d.shownStatusRows != nullptr) drawStatusList(d, *d.shownStatusRows);
}

}  // namespace

const ListDescriptor statusListDescriptor{&Desktop::StatusWindow, 36, &writeShownRow,
                                          &drawShownList};

StatusListEntry& StatusTable::append(varfile::FileKind kind) {
    StatusListEntry& row = rows_.emplace_back();
    row.status = link::status::kNoStatus;
    row.kind = kind;
    std::memset(row.name, 0, sizeof row.name);
    // A reason is added with the row, so that the two lists grow in step.
    reasons_.emplace_back();
    return row;
}

void startStatusList(Desktop& d, StatusTable& table) {
    table.clear();
    startStatusList(d);
}

// Resets the view and the window but no table, for callers whose rows are not in a StatusTable.
void startStatusList(Desktop& d) {
    resetListView(d, 0);
    d.listView.bottom = 0;
    clearWindow(d.StatusWindow, &d.StatusWindow->ownColours, LIGHTGRAY, BLACK, -1);
}

int addStatusRow(Desktop& d, StatusTable& table, const char* name, varfile::FileKind kind,
                 const char* progress) {
    if (table.full()) return -1;
    StatusListEntry& row = table.append(kind);
    // A name of 8 or more characters gets no terminator from this copy; putName stops after 8 and
    // does not need one.
    std::strncpy(row.name, name, 8);
    return showAddedStatusRow(d, table, progress);
}

// Expects the new row to be the last one already, and one call for each row added: top moves by a
// single row, so a skipped call would put later rows below the window.
int showAddedStatusRow(Desktop& d, const StatusRows& rows, const char* progress) {
    ListView& listView = d.listView;
    const int n = rows.count() - 1;
    // With 10 visible rows, the eleventh row has n = 10: the window scrolls, top becomes 1, bottom
    // 10, and the row is written at visible row 9.
    if (n > kVisibleRows - 1) {
        scrollWindow(d.StatusWindow, 1, LIGHTGRAY, BLACK);
        ++listView.top;
    }
    listView.count = rows.count();
    listView.last = static_cast<int>(rows.count() - 1);
    listView.bottom =
        static_cast<int>(std::min<int>(listView.top + kVisibleRows - 1, listView.last));
    listView.current = n;
    const int visibleRow = static_cast<int>(n - listView.top);
    putName(d, rows.name(n), visibleRow);
    putAt(d, kTypeCol, visibleRow, varfile::shortName(rows.kind(n)));
    putAt(d, kStatusCol, visibleRow, progress);
    platform::presentScreen();
    // The number holds only until the next scroll, which moves the row up by one.
    return visibleRow;
}

void writeStatusRow(Desktop& d, const StatusRows& rows, int index, int visibleRow) {
    putName(d, rows.name(index), visibleRow);
    putAt(d, kTypeCol, visibleRow, varfile::shortName(rows.kind(index)));
    putAt(d, kStatusCol, visibleRow, link::statusWord(rows.status(index)));
}

void drawStatusList(Desktop& d, const StatusRows& rows) {
    const Showing shown(d, rows);
    const ListView& listView = d.listView;
    clearWindow(d.StatusWindow, &d.StatusWindow->ownColours, LIGHTGRAY, BLACK, -1);
    // bottom may reach past the rows there are, so the count limits the loop too.
    for (int i = listView.top; i <= listView.bottom && i < rows.count(); ++i)
        drawListRow(d, kStatusList, i, false);
    // An empty list has no current row: the table may still hold the rows
    // of an earlier operation.
    if (listView.current < rows.count()) drawListRow(d, kStatusList, listView.current, true);
}

// Takes a visible row, not an index, and changes the screen only. A later redraw shows what
// rows.status gives, so the caller must store the status as well.
void showRowStatus(Desktop& d, int row, link::LinkStatus status) {
    putAt(d, kStatusCol, row, link::statusWord(status));
    platform::presentScreen();
}

void setRowName(Desktop& d, const char* name, int row) {
    putAt(d, kNameCol, row, "        ");
    putName(d, name, row);
}

void browseStatusList(Desktop& d, const StatusRows& rows) {
    const Showing shown(d, rows);
    const ListView& listView = d.listView;
    showViewKeysBar(d);
    const auto showReason = [&] {
        if (listView.current < rows.count())
            showRowReason(d, rows.name(listView.current), rows.reason(listView.current));
    };
    if (rows.count() > 0) {
        drawListRow(d, kStatusList, listView.current, true);
        showReason();
    }
    for (;;) {
        // Drops keys typed ahead, so that only a key pressed from now on moves the list or ends
        // it.
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) break;
        // With no rows there is nothing to move to; only the two keys above have an effect.
        if (rows.count() == 0) continue;
        if (navigateList(d, kStatusList, key)) showReason();
    }
    // Empties the reason display, which would otherwise still describe the last row looked at.
    showRowReason(d, "", "");
}

}  // namespace korvex::ui
