#include "screens/row_reasons.h"

namespace korvex::link {

void noteRowReason(ui::StatusTable& table, int16_t index, RowWork work, const FailureCause& cause) {
    const LinkStatus s = table[index].status;
    table.setReason(index, s == status::kNoStatus ? std::string() : statusReason(s, work, cause));
}

void noteUnexplainedRows(ui::StatusTable& table, RowWork work) {
    for (int16_t i = 0; i < table.count(); ++i) {
        if (table.reason(i).empty()) noteRowReason(table, i, work, {});
    }
}

}  // namespace korvex::link
