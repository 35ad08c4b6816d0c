#include "screens/print_screen.h"

#include <vector>

#include "link/line_driver.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "print/print_job.h"
#include "print/printer_driver.h"
#include "screens/file_list_screen.h"
#include "screens/printer_not_ready.h"
#include "screens/row_reasons.h"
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

namespace korvex::screens {

// The engine this screen drives, by its own names.
using namespace korvex::print;  // NOLINT(google-build-using-namespace)

namespace {

using link::LinkStatus;
namespace st = link::status;

// The job's rows are the status list's: row i of the job is status row i,
// added (and shown) before the job prints it.
class PrintScreenWatcher : public PrintJobWatcher {
  public:
    PrintScreenWatcher(ui::StatusTable& rows, const platform::PrinterBackend& printer)
        : rows_(rows), printer_(printer) {
        failures_.watchPrinter(&printer);
    }

    // The visible row of each status row.
    std::vector<int> visibleRows;

    bool retryNotReady() override { return printerNotReadyBox(printer_) >= 0; }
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
    const platform::PrinterBackend& printer_;

    link::FailureWatch failures_;

    void show(size_t index, const PrintRow& row) {
        const auto i = static_cast<int16_t>(index);
        rows_[i].status = row.status;
        noteRowReason(rows_, i, link::RowWork::kPrint, failures_.take());
        ui::showRowStatus(visibleRows[index], row.status);
    }
};

void printMarked(varfile::Catalogue& catalogue, print::PrinterKind kind,
                 platform::PrinterBackend& printer) {
    ui::StatusTable printed;
    PrintScreenWatcher watcher(printed, printer);
    if (!waitForPrinter(printer, watcher)) {
        ui::drawSelectionList();
        return;
    }
    if (!ui::anyIncluded())
        catalogue[static_cast<size_t>(ui::listView.current)].entry.include = 0xFF;
    ui::saveListView();
    ui::startStatusList(printed);
    ui::showWindow(ui::StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar();

    {
        PrintJob job(kind, printer, watcher);
        for (size_t i = 0; i < catalogue.size() && !job.ended(); ++i) {
            const varfile::FileListEntry& file = catalogue[i].entry;
            if (!file.include) continue;
            const int visibleRow = ui::addStatusRow(printed, file.displayName, file.kind,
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

void runList(varfile::Catalogue& catalogue, print::PrinterKind kind,
             platform::PrinterBackend& printer) {
    ui::showPrintBar();
    CatalogueList list(catalogue);
    list.show();
    ui::resetListView(list.rowCount());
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
                printMarked(catalogue, kind, printer);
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

uint16_t printDataFilesScreen(const app::AppState& settings, platform::PrinterBackend& printer) {
    int item = -1;
    const uint16_t key = ui::openPullDown(ui::PrintMenu, item);
    if (key != 0) return key;
    if (item < 0) return 0;

    ui::SearchingBox();
    varfile::Catalogue catalogue;
    const int16_t count = varfile::scanVarFiles(varfile::kFilterGrouped, catalogue);
    ui::hideWindow(ui::InfoBoxWindow);
    if (count <= 0) {
        ui::NoFilesBox(platform::dosGetCurrentDir());
        return 0;
    }
    runList(catalogue, settings.printer, printer);
    return 0;
}

}  // namespace korvex::screens
