#include "screens/send_screen.h"

#include <string>

#include "link/line_driver.h"
#include "link/packets.h"
#include "link/send_file.h"
#include "link/send_policy.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "screens/file_list_screen.h"
#include "screens/link_ready_flow.h"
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

namespace korvex::link {

namespace {

void transmit() {
    if (!ui::anyIncluded()) varfile::fileList[ui::listView.current].include = 0xFF;
    ui::saveListView();
    ui::StatusTable sent;
    ui::startStatusList(sent);
    ui::showWindow(ui::StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar();

    bool anyReached = false;
    LinkStatus last = status::kDone;
    FailureWatch failures;
    for (int16_t i = 0; i < varfile::fileListCount; ++i) {
        const varfile::FileListEntry& row = varfile::fileList[i];
        if (!row.include) continue;
        const int16_t visibleRow = ui::addStatusRow(sent, row.displayName, row.kind, "Sending");
        if (visibleRow < 0) break;
        last = sendFile(row.diskName, row.kind);
        sent.back().status = last;
        noteRowReason(sent, static_cast<int16_t>(sent.count() - 1), RowWork::kAny, failures.take());
        ui::showRowStatus(visibleRow, last);
        releaseLines();
        if (sendReachedCalculator(last)) anyReached = true;
        if (!sendGoesOn(last)) break;
    }
    if (anyReached && sendEndsCleanly(last)) {
        {
            const ArmedAbort armed;
            sendEotGetAck();
        }
        releaseLines();
    }

    ui::browseStatusList(sent);
    ui::restoreListView();
    ui::showSendBar();
    ui::hideWindow(ui::StatusWindow);
    ui::drawSelectionList();
}

void runList() {
    ui::showSendBar();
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
                ui::toggleIncludeExclusive();
                break;
            case 'X':
            case platform::keys::kF1:
                transmit();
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

uint16_t sendScreen() {
    int16_t item = -1;
    const uint16_t key = ui::openPullDown(ui::SendMenu, item);
    if (key != 0) return key;
    if (item < 0) return 0;

    if (!linkReadyForTransfer()) return 0;
    ui::SearchingBox();
    const int16_t count =
        varfile::scanVarFiles(item == 0 ? varfile::kFilterGrouped : varfile::kFilterBackup);
    ui::hideWindow(ui::InfoBoxWindow);
    if (count <= 0) {
        ui::NoFilesBox(platform::dosGetCurrentDir());
        return 0;
    }
    runList();
    return 0;
}

}  // namespace korvex::link
