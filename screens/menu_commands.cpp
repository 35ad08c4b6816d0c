/*
 * Gives the menu bar's commands one shared signature, so handlers that have no use for an argument
 * leave it unnamed. Send, Receive, Copy Display and Print forward to a screen function that opens
 * its own pull-down, and return its result unchanged. Utilities and Exit open their pull-down here
 * and act on the item it reports. A nonzero key is passed back before any item is looked at, so
 * leaving a pull-down sideways never runs an entry.
 */
#include "screens/menu_commands.h"

#include "platform/terminal/keyboard.h"
#include "screens/comment_screen.h"
#include "screens/copy_display_screen.h"
#include "screens/import_screen.h"
#include "screens/print_screen.h"
#include "screens/receive_screen.h"
#include "screens/send_screen.h"
#include "screens/setup_screen.h"
#include "state/app_state.h"
#include "ui/bars.h"
#include "ui/desktop.h"
#include "ui/main_menus.h"
#include "ui/pull_down.h"
#include "ui/window.h"

namespace korvex::screens {

uint16_t sendCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                     platform::PrinterBackend&, ui::RememberedChoices&) {
    return sendScreen(desktop, line, settings);
}

uint16_t receiveCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                        platform::PrinterBackend& printer, ui::RememberedChoices& remembered) {
    return receiveScreen(desktop, line, settings, printer, remembered);
}

uint16_t copyDisplayCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                            platform::PrinterBackend& printer, ui::RememberedChoices& remembered) {
    return copyDisplay(desktop, line, settings, printer, remembered);
}

uint16_t printCommand(ui::Desktop& desktop, link::Line&, app::AppState& settings,
                      platform::PrinterBackend& printer, ui::RememberedChoices&) {
    return printDataFilesScreen(desktop, settings, printer);
}

uint16_t utilitiesCommand(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                          platform::PrinterBackend&, ui::RememberedChoices& remembered) {
    // Stays -1 unless the pull-down sets it; then none of the tests below matches and the command
    // ends with 0.
    int item = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.UtilitiesMenu, item);
    if (key != 0) return key;
    // Modify File Comment, Import ASCII File and System Setup come back here
    // whatever they return.
    if (item == 0) modifyCommentScreen(desktop);
    if (item == 1) importAsciiScreen(desktop, remembered);
    if (item == 2) setupScreen(desktop, line, settings);
    // Redrawn after a chosen item only; with item at -1 no screen ran.
    if (item >= 0) ui::showMainBar(desktop);
    return 0;
}

uint16_t exitCommand(ui::Desktop& desktop, link::Line&, app::AppState& settings,
                     platform::PrinterBackend&, ui::RememberedChoices&) {
    int item = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.ExitMenu, item);
    if (key != 0) return key;
    // Exit only raises this flag and still returns 0; nothing is closed or saved here.
    if (item == 0) settings.exitRequested = 1;
    return 0;
}

}  // namespace korvex::screens
