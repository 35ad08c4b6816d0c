#include "screens/print_screen.h"

#include <vector>

#include "link/line_driver.h"
#include "platform/terminal/keyboard.h"
#include "print/print_job.h"
#include "print/printer_driver.h"
#include "screens/file_list_screen.h"
#include "state/app_state.h"
#include "types/var_types.h"
#include "ui/bars.h"
#include "ui/box_windows.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/message_boxes.h"
#include "ui/pull_down.h"
#include "ui/selection_list.h"
#include "ui/status_boxes.h"
#include "ui/status_list.h"
#include "ui/window.h"
#include "varfile/catalogue.h"

namespace korvex::print {

namespace {

using link::LinkStatus;
namespace st = link::status;

// The job's rows are the status list's: row i of the job is status row i,
// added (and shown) before the job prints it.
class PrintScreenWatcher : public PrintJobWatcher {
  public:
    explicit PrintScreenWatcher(ui::StatusTable& rows) : rows_(rows) {}

    // The visible row of each status row.
    std::vector<int16_t> visibleRows;

    bool retryNotReady() override { return ui::PrinterNotReadyBox() >= 0; }
    void printing(size_t index, const PrintRow&) override {
        ui::showRowStatus(visibleRows[index], st::kPrinting);
    }
    void printed(size_t index, const PrintRow& row) override { show(index, row); }
    bool retryPrinterError(size_t, const PrintRow&) override { return ui::PrinterErrorBox() >= 0; }
    void endFailedRow(size_t index, const PrintRow& row) override {
        show(index, row);
        if (row.status == st::kPrinterError) ui::PrinterErrorBox();
    }

  private:
    ui::StatusTable& rows_;

    void show(size_t index, const PrintRow& row) {
        rows_[static_cast<int16_t>(index)].status = row.status;
        ui::showRowStatus(visibleRows[index], row.status);
    }
};

void printMarked() {
    ui::StatusTable printed;
    PrintScreenWatcher watcher(printed);
    if (!waitForPrinter(watcher)) {
        ui::drawSelectionList();
        return;
    }
    if (!ui::anyIncluded()) varfile::fileList[ui::listView.current].include = 0xFF;
    ui::saveListView();
    ui::startStatusList(printed);
    ui::showWindow(ui::StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar();

    {
        PrintJob job(app::appState.printer, watcher);
        for (int16_t i = 0; i < varfile::fileListCount && !job.ended(); ++i) {
            const varfile::FileListEntry& file = varfile::fileList[i];
            if (!file.include) continue;
            const int16_t visibleRow = ui::addStatusRow(printed, file.displayName, file.kind,
                                                        link::statusWord(st::kPrinting));
            if (visibleRow < 0) break;
            watcher.visibleRows.push_back(visibleRow);
            job.addFile(file.diskName, file.displayName);
        }
        job.finish();
    }

    ui::browseStatusList(printed);
    ui::showPrintBar();
    ui::hideWindow(ui::StatusWindow);
    ui::restoreListView();
    ui::drawSelectionList();
}

void runList() {
    ui::showPrintBar();
    varfile::showCatalogueRows();
    ui::resetListView(varfile::fileListCount);
    ui::showWindow(ui::ListWindow, ui::kListWindowCol, ui::kListWindowRow, 1);
    ui::drawSelectionList();
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        switch (key) {
            case platform::screen_keys::kEnter:
            case 'S':
            case platform::keys::kF2:
                ui::toggleInclude();
                break;
            case '+':
            case platform::keys::kF3:
                ui::includeAll();
                break;
            case '-':
            case platform::keys::kF4:
                ui::excludeAll();
                break;
            case 'P':
            case platform::keys::kF1:
                printMarked();
                break;
            case platform::screen_keys::kEsc:
            case platform::keys::kTerminateKey:
                ui::hideWindow(ui::ListWindow);
                ui::showMainBar();
                return;
            default:
                ui::navigateList(ui::kSelectionList, key);
                break;
        }
    }
}

}  // namespace

uint16_t printDataFilesScreen() {
    int16_t item = -1;
    const uint16_t key = ui::openPullDown(ui::PrintMenu, item);
    if (key != 0) return key;
    if (item < 0) return 0;

    ui::SearchingBox();
    const int16_t count = varfile::scanVarFiles(varfile::kFilterGrouped);
    ui::hideWindow(ui::InfoBoxWindow);
    if (count <= 0) {
        ui::NoFilesBox();
        return 0;
    }
    runList();
    return 0;
}

}  // namespace korvex::print
