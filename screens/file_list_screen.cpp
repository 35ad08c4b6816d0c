/*
 * Puts a scanned catalogue behind the desktop's selection list. scanForList fills the catalogue
 * and tells whether there is anything to list; open then hands over the rows, which are read from
 * the catalogue one at a time as the list asks for them.
 */
#include "screens/file_list_screen.h"

#include "platform/files/dos_file.h"
#include "types/var_types.h"
#include "ui/box_windows.h"
#include "ui/desktop.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/message_boxes.h"
#include "ui/selection_list.h"
#include "ui/status_boxes.h"
#include "ui/window.h"
#include "varfile/catalogue.h"

namespace korvex::screens {

CatalogueList::~CatalogueList() {
    // A view that was never shown leaves the desktop's current rows alone.
    if (shown_) ui::setSelectionRows(desktop_, nullptr);
}

void CatalogueList::show() {
    ui::setSelectionRows(desktop_, this);
    shown_ = true;
}

void CatalogueList::open() {
    show();
    ui::resetListView(desktop_, rowCount());
    ui::showWindow(desktop_.ListWindow, ui::kListWindowCol, ui::kListWindowRow, 1);
    ui::drawSelectionList(desktop_);
}

ui::SelectionRowText CatalogueList::rowText(int index) const {
    const varfile::CatalogueRow& r = row(index);
    return {r.entry.displayName, shortName(r.entry.kind), r.comment};
}

bool scanForList(ui::Desktop& desktop, varfile::ScanFilter filter, varfile::Catalogue& catalogue) {
    ui::SearchingBox(desktop);
    const int16_t count = varfile::scanVarFiles(filter, catalogue);
    // Hidden before the count is tested, so the box goes away on both outcomes.
    ui::hideWindow(desktop.InfoBoxWindow);
    if (count > 0) return true;
    ui::NoFilesBox(desktop, platform::dosGetCurrentDir());
    return false;
}

}  // namespace korvex::screens
