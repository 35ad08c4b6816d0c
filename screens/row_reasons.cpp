#include "screens/row_reasons.h"

namespace korvex::link {

void noteRowReason(ui::StatusRows& table, int index, RowWork work, const FailureCause& cause) {
    const LinkStatus s = table.status(index);
    table.setReason(index, s == status::kNoStatus ? std::string() : statusReason(s, work, cause));
}

void noteUnexplainedRows(ui::StatusRows& table, RowWork work) {
    for (int i = 0; i < table.count(); ++i) {
        if (table.reason(i).empty()) noteRowReason(table, i, work, {});
    }
}

}  // namespace korvex::link
