// The status list: the items of a running or finished operation with the
// state of each, in StatusWindow. The rows belong to the screen that runs the
// operation: it owns a StatusTable for its run and hands it to the functions
// here that read or change rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/link_status.h"
#include "types/list_rows.h"
#include "types/var_types.h"

namespace korvex::ui {

struct StatusListEntry {
    link::LinkStatus status;
    varfile::FileKind kind;
    char name[10];
};

// The rows of one status list, at most kMaxListRows, each with the reason
// of its failure in words (empty for a row that did not fail), which the
// browse shows for the highlighted row.
class StatusTable {
  public:
    int count() const { return static_cast<int>(rows_.size()); }
    bool full() const { return rows_.size() >= static_cast<size_t>(kMaxListRows); }

    StatusListEntry& operator[](int index) { return rows_[static_cast<size_t>(index)]; }
    const StatusListEntry& operator[](int index) const { return rows_[static_cast<size_t>(index)]; }
    StatusListEntry& back() { return rows_.back(); }

    // Appends a row of kind with no status, an empty name and no reason; the
    // caller checks full() first.
    StatusListEntry& append(varfile::FileKind kind);

    const std::string& reason(int index) const { return reasons_[static_cast<size_t>(index)]; }
    void setReason(int index, std::string text) {
        reasons_[static_cast<size_t>(index)] = std::move(text);
    }

    void clear() {
        rows_.clear();
        reasons_.clear();
    }

  private:
    std::vector<StatusListEntry> rows_;
    std::vector<std::string> reasons_;
};

// Starts an empty status list in table: the viewport at its start,
// StatusWindow cleared.
void startStatusList(StatusTable& table);

// Appends a row to table while an operation runs: scrolls so that it is the
// bottom visible row, writes its name, Type text and progress word, and
// presents the screen. Returns its visible row, or -1 when the table is full.
int addStatusRow(StatusTable& table, const char* name, varfile::FileKind kind,
                 const char* progress);

// Writes row index of table (its name, Type and status texts) at visible row
// visibleRow.
void writeStatusRow(const StatusTable& table, int index, int visibleRow);

// Clears StatusWindow, writes the visible rows of table and highlights the
// current one.
void drawStatusList(const StatusTable& table);

// The status word at column 21 of a visible row, shown at once.
void showRowStatus(int row, link::LinkStatus status);

// Overwrites the name of a visible row.
void setRowName(const char* name, int row);

// Lets the user look through the finished rows of table until Esc, with the
// reason of the highlighted row on the header box's free line (bars.h) while
// the highlight is on it; the line is blank again when the browse ends.
void browseStatusList(const StatusTable& table);

}  // namespace korvex::ui
