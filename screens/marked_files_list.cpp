#include "screens/marked_files_list.h"

#include <vector>

#include "platform/terminal/keyboard.h"
#include "screens/file_list_screen.h"
#include "ui/bars.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/selection_list.h"
#include "ui/status_list.h"
#include "ui/window.h"

namespace korvex::screens {

namespace {

void workOnMarked(varfile::Catalogue& catalogue, const MarkedFilesList& list,
                  MarkedFilesWork& work) {
    if (!work.ready()) {
        ui::drawSelectionList();
        return;
    }
    if (!ui::anyIncluded())
        catalogue[static_cast<size_t>(ui::listView.current)].entry.include = 0xFF;
    std::vector<const varfile::FileListEntry*> marked;
    for (const varfile::CatalogueRow& listed : catalogue) {
        if (listed.entry.include) marked.push_back(&listed.entry);
    }

    ui::saveListView();
    ui::StatusTable table;
    ui::startStatusList(table);
    ui::showWindow(ui::StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar();
    work.run(table, marked);

    ui::browseStatusList(table);
    ui::restoreListView();
    list.showBar();
    ui::hideWindow(ui::StatusWindow);
    ui::drawSelectionList();
}

}  // namespace

void runMarkedFilesList(varfile::Catalogue& catalogue, const MarkedFilesList& list,
                        MarkedFilesWork& work) {
    list.showBar();
    CatalogueList rows(catalogue);
    rows.open();
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        if (key == platform::screen_keys::kEnter || key == 'S' || key == platform::keys::kF2) {
            if (list.oneAtATime) {
                ui::toggleIncludeExclusive();
            } else {
                ui::toggleInclude();
            }
        } else if (!list.oneAtATime && (key == '+' || key == platform::keys::kF3)) {
            ui::includeAll();
        } else if (!list.oneAtATime && (key == '-' || key == platform::keys::kF4)) {
            ui::excludeAll();
        } else if (key == list.workKey || key == platform::keys::kF1) {
            workOnMarked(catalogue, list, work);
        } else if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) {
            ui::hideWindow(ui::ListWindow);
            ui::showMainBar();
            return;
        } else {
            ui::navigateList(ui::kSelectionList, key);
        }
    }
}

}  // namespace korvex::screens
