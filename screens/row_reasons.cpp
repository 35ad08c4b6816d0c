/*
 * Builds each row's reason from the status already in the table, so callers must set the status
 * first.
 */
#include "screens/row_reasons.h"

namespace korvex::screens {

void noteRowReason(ui::StatusRows& table, int index, link::RowWork work,
                   const link::FailureCause& cause) {
    const link::LinkStatus s = table.status(index);
    table.setReason(
        index, s == link::status::kNoStatus ? std::string() : link::statusReason(s, work, cause));
}

void noteUnexplainedRows(ui::StatusRows& table, link::RowWork work) {
    for (int i = 0; i < table.count(); ++i) {
        // Reasons already noted are kept, as the empty cause passed here carries less detail.
        if (table.reason(i).empty()) noteRowReason(table, i, work, {});
    }
}

}  // namespace korvex::screens
