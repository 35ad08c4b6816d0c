/*
 * Lets the user pick files from a list and sends the marked ones one after another. sendScreen
 * shows the menu, checks the port and the cable, and fills varfile::fileList by a scan; runList
 * then handles keys on that list until Esc, and transmit does the sending. The include marks in
 * the file list carry the choice from runList to transmit, and the predicates of send_policy.h
 * decide after each file whether the run goes on.
 */
#include "link/send_screen.h"

#include <string>

#include "app/app_state.h"
#include "link/line_driver.h"
#include "link/packets.h"
#include "link/send_file.h"
#include "link/send_policy.h"
#include "platform/keyboard.h"
#include "platform/terminal_backend.h"
#include "ui/bars.h"
#include "ui/box_windows.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/menu.h"
#include "ui/message_boxes.h"
#include "ui/selection_list.h"
#include "ui/status_boxes.h"
#include "ui/status_list.h"
#include "ui/window.h"
#include "varfile/catalogue.h"
#include "varfile/var_types.h"

namespace korvex::link {

namespace {

constexpr int16_t kSendMenuColumn = 12;

void transmit() {
    // With nothing marked, the current row is marked, so the loop below always works from the
    // marks.
    if (!ui::anyIncluded()) varfile::fileList[ui::listView.current].include = 0xFF;
    // Paired with restoreListView below, which brings the selection list's position back once the
    // status list has been browsed.
    ui::saveListView();
    ui::startStatusList();
    ui::showWindow(ui::StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
    ui::showCancelBar();

    bool anyReached = false;
    LinkStatus last = status::kDone;
    for (int16_t i = 0; i < varfile::fileListCount; ++i) {
        const varfile::FileListEntry& row = varfile::fileList[i];
        if (!row.include) continue;
        const int16_t visibleRow = ui::addStatusRow(row.displayName, row.kind, "Sending");
        // No row could be added, so the run stops before this file is sent; last still holds the
        // previous file's status and decides about the end of transmission.
        if (visibleRow < 0) break;
        const std::string name = varfile::varFileName(row.fileName, row.kind);
        last = sendFile(name, row.kind);
        disarmAbort();
        // The file's entry is the newest in the status list, while visibleRow is what
        // showRowStatus needs to find it in the window.
        ui::statusList[ui::statusCount - 1].status = last;
        ui::showRowStatus(visibleRow, last);
        // sendFile leaves the lines to its caller, whatever its result.
        releaseLines();
        if (sendReachedCalculator(last)) anyReached = true;
        if (!sendGoesOn(last)) break;
    }
    // Both tests are needed. A sent file followed by an invalid one gives true and kInvalidFile,
    // so the end of transmission goes out; a lone invalid file never reached the calculator, and a
    // refused one ends with kNotAccepted, so neither sends it.
    if (anyReached && sendEndsCleanly(last)) {
        armAbort();
        sendEotGetAck();
        disarmAbort();
        releaseLines();
    }

    ui::browseStatusList();
    ui::restoreListView();
    ui::showSendBar();
    ui::hideWindow(ui::StatusWindow);
    ui::drawSelectionList();
}

void runList() {
    ui::showSendBar();
    ui::resetListView(varfile::fileListCount);
    ui::showWindow(ui::ListWindow, ui::kListWindowCol, ui::kListWindowRow, 1);
    ui::drawSelectionList();
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        int16_t redraw = 0;
        switch (key) {
            case 13:
            case 'S':
            case platform::keys::kF2:
                ui::toggleIncludeExclusive();
                break;
            case 'X':
            case platform::keys::kF1:
                transmit();
                break;
            case platform::keys::kUp:
                ui::listUp(ui::kSelectionList);
                break;
            case platform::keys::kDown:
                ui::listDown(ui::kSelectionList);
                break;
            case platform::keys::kHome:
                redraw = ui::listHome(ui::kSelectionList);
                break;
            case platform::keys::kEnd:
                redraw = ui::listEnd(ui::kSelectionList);
                break;
            case platform::keys::kPgUp:
                redraw = ui::listPageUp();
                break;
            case platform::keys::kPgDn:
                redraw = ui::listPageDown();
                break;
            case 27:
            case platform::keys::kTerminateKey:
                ui::hideWindow(ui::ListWindow);
                ui::showMainBar();
                return;
            default:
                break;
        }
        // Only Home, End and the page keys set redraw, from their functions' results.
        if (redraw) ui::drawSelectionList();
    }
}

}  // namespace

uint16_t sendScreen() {
    ui::showWindow(ui::SendMenu, kSendMenuColumn, 1, 1);
    const int16_t item = ui::runMenu(ui::SendMenu);
    ui::hideWindow(ui::SendMenu);
    // Left and Right go back to the caller as the key itself; every other way out returns 0.
    if (ui::LastMenuKey == platform::keys::kLeft || ui::LastMenuKey == platform::keys::kRight)
        return ui::LastMenuKey;
    if (item < 0) return 0;

    if (!app::appState.portReady) {
        ui::PortUnavailableBox(app::appState.port);
        return 0;
    }
    if (checkCable() != 0) {
        ui::CableErrorBox();
        return 0;
    }
    ui::SearchingBox();
    // The first menu item scans for grouped files, any other for backups.
    const int16_t count =
        varfile::scanVarFiles(item == 0 ? varfile::kFilterGrouped : varfile::kFilterBackup);
    ui::hideWindow(ui::InfoBoxWindow);
    if (count <= 0) {
        ui::NoFilesBox();
        return 0;
    }
    runList();
    return 0;
}

}  // namespace korvex::link
