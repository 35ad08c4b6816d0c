#include "screens/print_screen.h"

#include "state/app_state.h"
#include "link/line_driver.h"
#include "platform/terminal/keyboard.h"
#include "platform/printer/printer_backend.h"
#include "print/print_variables.h"
#include "print/printer_driver.h"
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
#include "screens/file_list_screen.h"
#include "types/var_types.h"

namespace korvex::print {

namespace {

using link::LinkStatus;
namespace st = link::status;

PrinterKind configuredPrinter() {
    return app::appState.printer;
}

// Polls the printer until it is ready; false when the user gave up in the
// box.
bool printerReady() {
    while (printerStatus() != platform::kPrinterReady) {
        if (ui::PrinterNotReadyBox() < 0) return false;
    }
    return true;
}

// Prints one marked file into its status row: again from its start for as
// long as a printer error is answered with a key other than Esc.
LinkStatus printFile(const varfile::FileListEntry& file, int16_t visibleRow) {
    for (;;) {
        BufferPosition unused;
        const LinkStatus result =
            printVariables(file.diskName, varfile::kind::kGrouped, unused, configuredPrinter());
        link::disarmAbort();
        ui::statusList[ui::statusCount - 1].status = result;
        ui::showRowStatus(visibleRow, result);
        if (result != st::kPrinterError || ui::PrinterErrorBox() < 0) return result;
        ui::showRowStatus(visibleRow, st::kPrinting);
    }
}

// The end of the job: a partly filled LASERJET page is ejected and the job
// handed over. The abort is armed, so that a printer that does not take the
// form feed, or a print command that does not end, can be left with Esc. A
// job that cannot be delivered fails the last row printed (visible row
// lastRow), unless it failed already.
void endJob(int16_t lastRow) {
    link::armAbort();
    LinkStatus ended = endPrintJob(configuredPrinter());
    if (ended != st::kDone) {
        setPrinterResetPending(true);
        ended = link::abortRequested() ? st::kUserAbort : st::kPrinterError;
    }
    link::disarmAbort();
    if (ended == st::kDone || lastRow < 0 || ui::statusCount == 0) return;
    ui::StatusListEntry& row = ui::statusList[ui::statusCount - 1];
    if (row.status != st::kDone) return;
    row.status = ended;
    ui::showRowStatus(lastRow, ended);
    if (ended == st::kPrinterError) ui::PrinterErrorBox();
}

void printMarked() {
    if (!printerReady()) {
        ui::drawSelectionList();
        return;
    }
    if (!ui::anyIncluded()) varfile::fileList[ui::listView.current].include = 0xFF;
    ui::saveListView();
    ui::startStatusList();
    ui::showWindow(ui::StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar();

    int16_t lastRow = -1;
    for (int16_t i = 0; i < varfile::fileListCount; ++i) {
        const varfile::FileListEntry& file = varfile::fileList[i];
        if (!file.include) continue;
        const int16_t visibleRow =
            ui::addStatusRow(file.displayName, file.kind, link::statusWord(st::kPrinting));
        if (visibleRow < 0) break;
        lastRow = visibleRow;
        if (printFile(file, visibleRow) != st::kDone) break;
    }
    endJob(lastRow);

    ui::browseStatusList();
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
    setPrintedLines(0);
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
