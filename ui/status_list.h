// The status list: the items of a running or finished operation with the
// state of each, in StatusWindow. The rows belong to the screen that runs the
// operation: it owns a StatusTable for its run (or rows of its own behind
// StatusRows) and hands it to the functions here that read or change rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/link_status.h"
#include "types/list_rows.h"
#include "types/var_types.h"

namespace korvex::ui {

class Desktop;

struct StatusListEntry {
    link::LinkStatus status;
    varfile::FileKind kind;
    char name[10];
};

// The rows a status list shows, whoever holds them: each row's name (up to 8
// characters shown), kind and status, and the reason of its failure in words
// (empty for a row that did not fail), which the browse shows for the
// highlighted row.
class StatusRows {
  public:
    virtual ~StatusRows() = default;
    virtual int count() const = 0;
    virtual const char* name(int index) const = 0;
    virtual varfile::FileKind kind(int index) const = 0;
    virtual link::LinkStatus status(int index) const = 0;
    virtual const std::string& reason(int index) const = 0;
    virtual void setReason(int index, std::string text) = 0;
};

// The rows of one status list kept by the list itself, at most kMaxListRows.
class StatusTable final : public StatusRows {
  public:
    int count() const override { return static_cast<int>(rows_.size()); }
    const char* name(int index) const override { return (*this)[index].name; }
    varfile::FileKind kind(int index) const override { return (*this)[index].kind; }
    link::LinkStatus status(int index) const override { return (*this)[index].status; }
    bool full() const { return rows_.size() >= static_cast<size_t>(kMaxListRows); }

    StatusListEntry& operator[](int index) { return rows_[static_cast<size_t>(index)]; }
    const StatusListEntry& operator[](int index) const { return rows_[static_cast<size_t>(index)]; }
    StatusListEntry& back() { return rows_.back(); }

    // Appends a row of kind with no status, an empty name and no reason; the
    // caller checks full() first.
    StatusListEntry& append(varfile::FileKind kind);

    const std::string& reason(int index) const override {
        return reasons_[static_cast<size_t>(index)];
    }
    void setReason(int index, std::string text) override {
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

// Starts an empty status list: the viewport at its start, StatusWindow
// cleared (for rows whose owner starts them empty).
void startStatusList(Desktop& desktop);
// The same in table, emptied first.
void startStatusList(Desktop& desktop, StatusTable& table);

// Appends a row to table while an operation runs: scrolls so that it is the
// bottom visible row, writes its name, Type text and progress word, and
// presents the screen. Returns its visible row, or -1 when the table is full.
int addStatusRow(Desktop& desktop, StatusTable& table, const char* name, varfile::FileKind kind,
                 const char* progress);
// The same for the last of rows, which its owner has just added: its name and
// Type text with the progress word. Its visible row.
int showAddedStatusRow(Desktop& desktop, const StatusRows& rows, const char* progress);

// Writes row index of rows (its name, Type and status texts) at visible row
// visibleRow.
void writeStatusRow(Desktop& desktop, const StatusRows& rows, int index, int visibleRow);

// Clears StatusWindow, writes the visible rows and highlights the current
// one.
void drawStatusList(Desktop& desktop, const StatusRows& rows);

// The status word at column 21 of a visible row, shown at once.
void showRowStatus(Desktop& desktop, int row, link::LinkStatus status);

// Overwrites the name of a visible row.
void setRowName(Desktop& desktop, const char* name, int row);

// Lets the user look through the finished rows of table until Esc, with the
// reason of the highlighted row on the header box's free line (bars.h) while
// the highlight is on it; the line is blank again when the browse ends.
void browseStatusList(Desktop& desktop, const StatusRows& rows);

}  // namespace korvex::ui
