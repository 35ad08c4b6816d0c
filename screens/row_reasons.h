// The reason of each finished status-list row, kept in the screen's table for
// the browse to show: the same words the command words print for a row that
// is not "Done" (link/status_reasons.h).
#pragma once

#include <cstdint>

#include "link/status_reasons.h"
#include "ui/status_list.h"

namespace korvex::screens {

// Sets the reason of row index of table from its status and cause. A row
// without a status of its own (a separator) has none.
void noteRowReason(ui::StatusRows& table, int index, link::RowWork work,
                   const link::FailureCause& cause);

// Gives every failed row that has no reason yet the reason of its status
// alone: the rows an operation left before it ended (a row still in
// progress when the transfer broke off, rows a store never reached).
void noteUnexplainedRows(ui::StatusRows& table, link::RowWork work);

}  // namespace korvex::screens
