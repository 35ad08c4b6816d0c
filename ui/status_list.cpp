#include "ui/status_list.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "ui/bars.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/window.h"

namespace korvex::ui {

namespace {

constexpr int kNameCol = 4;
constexpr int kTypeCol = 13;
constexpr int kStatusCol = 21;

void putAt(int col, int row, const char* text) {
    setCursor(StatusWindow, col, row);
    putText(StatusWindow, LIGHTGRAY, BLACK, text);
}

void putName(const char* name, int row) {
    char shown[9] = "        ";
    for (int i = 0; i < 8 && name[i] != 0; ++i) shown[i] = name[i];
    putAt(kNameCol, row, shown);
}

// The rows the list moves (list_view.h) draw: set only while drawStatusList
// or browseStatusList runs, so that no screen's rows outlive the call that
// shows them.
const StatusRows* g_shown = nullptr;

class Showing {
  public:
    explicit Showing(const StatusRows& rows) : previous_(g_shown) { g_shown = &rows; }
    ~Showing() { g_shown = previous_; }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;

  private:
    const StatusRows* previous_;
};

void writeShownRow(int index, int visibleRow) {
    if (g_shown != nullptr && index < g_shown->count()) writeStatusRow(*g_shown, index, visibleRow);
}

void drawShownList() {
    if (g_shown != nullptr) drawStatusList(*g_shown);
}

}  // namespace

const ListDescriptor statusListDescriptor{&StatusWindow, 36, &writeShownRow, &drawShownList};

StatusListEntry& StatusTable::append(varfile::FileKind kind) {
    StatusListEntry& row = rows_.emplace_back();
    row.status = link::status::kNoStatus;
    row.kind = kind;
    std::memset(row.name, 0, sizeof row.name);
    reasons_.emplace_back();
    return row;
}

void startStatusList(StatusTable& table) {
    table.clear();
    startStatusList();
}

void startStatusList() {
    resetListView(0);
    listView.bottom = 0;
    clearWindow(StatusWindow, &StatusWindow->ownColours, LIGHTGRAY, BLACK, -1);
}

int addStatusRow(StatusTable& table, const char* name, varfile::FileKind kind,
                 const char* progress) {
    if (table.full()) return -1;
    StatusListEntry& row = table.append(kind);
    std::strncpy(row.name, name, 8);
    return showAddedStatusRow(table, progress);
}

int showAddedStatusRow(const StatusRows& rows, const char* progress) {
    const int n = rows.count() - 1;
    if (n > kVisibleRows - 1) {
        scrollWindow(StatusWindow, 1, LIGHTGRAY, BLACK);
        ++listView.top;
    }
    listView.count = rows.count();
    listView.last = static_cast<int>(rows.count() - 1);
    listView.bottom =
        static_cast<int>(std::min<int>(listView.top + kVisibleRows - 1, listView.last));
    listView.current = n;
    const int visibleRow = static_cast<int>(n - listView.top);
    putName(rows.name(n), visibleRow);
    putAt(kTypeCol, visibleRow, varfile::shortName(rows.kind(n)));
    putAt(kStatusCol, visibleRow, progress);
    platform::presentScreen();
    return visibleRow;
}

void writeStatusRow(const StatusRows& rows, int index, int visibleRow) {
    putName(rows.name(index), visibleRow);
    putAt(kTypeCol, visibleRow, varfile::shortName(rows.kind(index)));
    putAt(kStatusCol, visibleRow, link::statusWord(rows.status(index)));
}

void drawStatusList(const StatusRows& rows) {
    const Showing shown(rows);
    clearWindow(StatusWindow, &StatusWindow->ownColours, LIGHTGRAY, BLACK, -1);
    for (int i = listView.top; i <= listView.bottom && i < rows.count(); ++i)
        drawListRow(kStatusList, i, false);
    // An empty list has no current row: the table may still hold the rows
    // of an earlier operation.
    if (listView.current < rows.count()) drawListRow(kStatusList, listView.current, true);
}

void showRowStatus(int row, link::LinkStatus status) {
    putAt(kStatusCol, row, link::statusWord(status));
    platform::presentScreen();
}

void setRowName(const char* name, int row) {
    putAt(kNameCol, row, "        ");
    putName(name, row);
}

void browseStatusList(const StatusRows& rows) {
    const Showing shown(rows);
    showViewKeysBar();
    const auto showReason = [&] {
        if (listView.current < rows.count())
            showRowReason(rows.name(listView.current), rows.reason(listView.current));
    };
    if (rows.count() > 0) {
        drawListRow(kStatusList, listView.current, true);
        showReason();
    }
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) break;
        if (rows.count() == 0) continue;
        if (navigateList(kStatusList, key)) showReason();
    }
    showRowReason("", "");
}

}  // namespace korvex::ui
