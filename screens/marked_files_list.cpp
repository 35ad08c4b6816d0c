/*
 * Lets the user mark files in a list and start a screen's work on them. Each key changes marks,
 * starts the work, closes the list or is passed on as navigation. The marks live in the
 * catalogue's entries, from which the work gets its files.
 */
#include "screens/marked_files_list.h"

#include <vector>

#include "platform/terminal/keyboard.h"
#include "screens/file_list_screen.h"
#include "ui/bars.h"
#include "ui/desktop.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/selection_list.h"
#include "ui/status_list.h"
#include "ui/window.h"

namespace korvex::screens {

namespace {

void workOnMarked(ui::Desktop& desktop, varfile::Catalogue& catalogue, const MarkedFilesList& list,
                  MarkedFilesWork& work) {
    if (!work.ready()) {
        ui::drawSelectionList(desktop);
        return;
    }
    // With no mark set the highlighted row gets one, so the work has at least one file. Nothing
    // here takes that mark off afterwards.
    if (!ui::anyIncluded(desktop))
        catalogue[static_cast<size_t>(desktop.listView.current)].entry.include = 0xFF;
    std::vector<const varfile::FileListEntry*> marked;
    for (const varfile::CatalogueRow& listed : catalogue) {
        // These point into the catalogue's own rows, so it must not be resized while the work
        // runs.
        if (listed.entry.include) marked.push_back(&listed.entry);
    }

    // Put away before the status list starts and restored after it was browsed, so the file list
    // is drawn again with its own position.
    ui::saveListView(desktop);
    ui::StatusTable table;
    ui::startStatusList(desktop, table);
    ui::showWindow(desktop.StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar(desktop);
    work.run(table, marked);

    ui::browseStatusList(desktop, table);
    ui::restoreListView(desktop);
    list.showBar(desktop);
    ui::hideWindow(desktop.StatusWindow);
    ui::drawSelectionList(desktop);
}

}  // namespace

void runMarkedFilesList(ui::Desktop& desktop, varfile::Catalogue& catalogue,
                        const MarkedFilesList& list, MarkedFilesWork& work) {
    list.showBar(desktop);
    // Lives until the return, so the desktop loses these rows only after the list window is
    // hidden.
    CatalogueList rows(desktop, catalogue);
    rows.open();
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        // Tested before workKey: S changes a mark whatever workKey holds.
        if (key == platform::screen_keys::kEnter || key == 'S' || key == platform::keys::kF2) {
            if (list.oneAtATime) {
                ui::toggleIncludeExclusive(desktop);
            } else {
                ui::toggleInclude(desktop);
            }
        } else if (!list.oneAtATime && (key == '+' || key == platform::keys::kF3)) {
            ui::includeAll(desktop);
        } else if (!list.oneAtATime && (key == '-' || key == platform::keys::kF4)) {
            ui::excludeAll(desktop);
        } else if (key == list.workKey || key == platform::keys::kF1) {
            workOnMarked(desktop, catalogue, list, work);
        } else if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) {
            ui::hideWindow(desktop.ListWindow);
            ui::showMainBar(desktop);
            return;
        } else {
            ui::navigateList(desktop, ui::kSelectionList, key);
        }
    }
}

}  // namespace korvex::screens
