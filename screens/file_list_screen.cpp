#include "screens/file_list_screen.h"

#include "types/var_types.h"

namespace korvex::screens {

CatalogueList::~CatalogueList() {
    if (shown_) ui::setSelectionRows(desktop_, nullptr);
}

void CatalogueList::show() {
    ui::setSelectionRows(desktop_, this);
    shown_ = true;
}

ui::SelectionRowText CatalogueList::rowText(int index) const {
    const varfile::CatalogueRow& r = row(index);
    return {r.entry.displayName, shortName(r.entry.kind), r.comment};
}

}  // namespace korvex::screens
