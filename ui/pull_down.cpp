#include "ui/pull_down.h"

#include "platform/terminal/keyboard.h"
#include "ui/main_menus.h"
#include "ui/menu.h"

namespace korvex::ui {

uint16_t openPullDown(Window* menu, int& item) {
    showWindow(menu, pullDownColumn(menu), kMenuRow, 1);
    item = runMenu(menu);
    hideWindow(menu);
    if (LastMenuKey == platform::keys::kRight || LastMenuKey == platform::keys::kLeft) {
        item = -1;
        return LastMenuKey;
    }
    return 0;
}

}  // namespace korvex::ui
