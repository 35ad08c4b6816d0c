// The status list: the items of a running or finished operation with the
// state of each, in StatusWindow.
#pragma once

#include <cstdint>

#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::ui {

struct StatusListEntry {
    link::LinkStatus status;
    varfile::FileKind kind;
    int16_t size;  // bytes of the item in the receive buffer, 0 elsewhere
    char name[10];
};

constexpr int kMaxStatusRows = 1500;
extern StatusListEntry statusList[kMaxStatusRows];
extern int16_t statusCount;

// Starts an empty status list: the viewport at its start, StatusWindow
// cleared.
void startStatusList();

// Appends a row while an operation runs: scrolls so that it is the bottom
// visible row, writes its name, Type text and progress word, and presents the
// screen. Returns its visible row, or -1 when the table is full.
int16_t addStatusRow(const char* name, varfile::FileKind kind, const char* progress);

// Writes row index (its name, Type and status texts) at visible row visibleRow.
void writeStatusRow(int16_t index, int16_t visibleRow);

void drawStatusList();

// The status word at column 21 of a visible row, shown at once.
void showRowStatus(int16_t row, link::LinkStatus status);

// Overwrites the name of a visible row.
void setRowName(const char* name, int16_t row);

// Lets the user look through the finished list until Esc.
void browseStatusList();

}  // namespace korvex::ui
