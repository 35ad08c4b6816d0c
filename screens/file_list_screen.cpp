#include "screens/file_list_screen.h"

#include "types/var_types.h"

namespace korvex::varfile {

CatalogueList::~CatalogueList() {
    if (shown_) ui::setSelectionRows(desktop_, nullptr);
}

void CatalogueList::show() {
    ui::setSelectionRows(desktop_, this);
    shown_ = true;
}

ui::SelectionRowText CatalogueList::rowText(int index) const {
    const CatalogueRow& r = row(index);
    return {r.entry.displayName, shortName(r.entry.kind), r.comment};
}

}  // namespace korvex::varfile
