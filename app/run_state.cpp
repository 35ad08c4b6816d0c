#include "app/run_state.h"

#include "link/line_driver.h"
#include "platform/terminal/video_memory.h"
#include "ui/box_windows.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/selection_list.h"
#include "ui/window.h"
#include "varfile/default_comment.h"

namespace korvex::app {

void resetRunState() {
    platform::resetVideoMemory();
    // The window layer frees every window; the named windows built on it are
    // forgotten with it.
    ui::resetWindowLayer();
    ui::resetMainMenus();
    ui::resetBoxWindows();
    ui::resetListWindows();
    ui::setSelectionRows(nullptr);
    ui::listView = ui::ListView{};
    varfile::resetCommentClock();
    // The abort flags are the process's: the terminating signals' handlers
    // set them.
    link::resetLineDriver();
}

}  // namespace korvex::app
