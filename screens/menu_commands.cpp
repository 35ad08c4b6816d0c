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

namespace korvex::app {

uint16_t sendCommand(ui::Desktop& desktop, link::Line& line, ui::RememberedChoices&) {
    return link::sendScreen(desktop, line);
}

uint16_t receiveCommand(ui::Desktop& desktop, link::Line& line, ui::RememberedChoices& remembered) {
    return link::receiveScreen(desktop, line, remembered);
}

uint16_t copyDisplayCommand(ui::Desktop& desktop, link::Line& line,
                            ui::RememberedChoices& remembered) {
    return screens::copyDisplay(desktop, line, remembered);
}

uint16_t printCommand(ui::Desktop& desktop, link::Line&, ui::RememberedChoices&) {
    return print::printDataFilesScreen(desktop);
}

uint16_t utilitiesCommand(ui::Desktop& desktop, link::Line& line,
                          ui::RememberedChoices& remembered) {
    int item = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.UtilitiesMenu, item);
    if (key != 0) return key;
    // Modify File Comment, Import ASCII File and System Setup come back here
    // whatever they return.
    if (item == 0) varfile::modifyCommentScreen(desktop);
    if (item == 1) screens::importAsciiScreen(desktop, remembered);
    if (item == 2) setupScreen(desktop, line);
    if (item >= 0) ui::showMainBar(desktop);
    return 0;
}

uint16_t exitCommand(ui::Desktop& desktop, link::Line&, ui::RememberedChoices&) {
    int item = -1;
    const uint16_t key = ui::openPullDown(desktop, desktop.ExitMenu, item);
    if (key != 0) return key;
    if (item == 0) appState.exitRequested = 1;
    return 0;
}

}  // namespace korvex::app
