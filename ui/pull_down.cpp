/*
 * Shows a pull-down, runs its choosing loop and hides it, then uses LastMenuKey to report Left and
 * Right apart from Esc, which returns 0.
 */
#include "ui/pull_down.h"

#include "platform/terminal/keyboard.h"
#include "ui/desktop.h"
#include "ui/main_menus.h"
#include "ui/menu.h"

namespace korvex::ui {

uint16_t openPullDown(Desktop& d, Window* menu, int& item) {
    showWindow(menu, pullDownColumn(d, menu), kMenuRow, 1);
    item = runMenu(d, menu);
    hideWindow(menu);
    if (d.LastMenuKey == platform::keys::kRight || d.LastMenuKey == platform::keys::kLeft) {
        item = -1;
        return d.LastMenuKey;
    }
    return 0;
}

}  // namespace korvex::ui
