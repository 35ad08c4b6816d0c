#include "tests/support/ui_fixture.h"

#include "app/app_state.h"
#include "platform/keyboard.h"
#include "platform/terminal_backend.h"
#include "platform/video_memory.h"
#include "ui/box_windows.h"
#include "ui/list_windows.h"
#include "ui/main_menus.h"
#include "ui/window.h"

// The window layer frees every window; the named windows built on it are
// forgotten with it.
static void resetWindows() {
    korvex::ui::resetWindowLayer();
    korvex::ui::resetMainMenus();
    korvex::ui::resetBoxWindows();
    korvex::ui::resetListWindows();
}

void UiTest::SetUp() {
    korvex::platform::resetVideoMemory();
    resetWindows();
    korvex::app::resetAppState();
    terminal_.reset();
    korvex::platform::setTerminal(&terminal_);
    korvex::platform::resetKeyboard();
    korvex::ui::initDisplay();
}

void UiTest::TearDown() {
    resetWindows();
    korvex::platform::resetKeyboard();
    korvex::platform::setTerminal(nullptr);
}

std::string UiTest::screenText(int col, int row, int len) const {
    std::string text;
    if (row < 0 || row >= korvex::platform::kScreenRows) return text;
    for (int c = col; c < col + len && c < korvex::platform::kScreenCols; ++c) {
        if (c >= 0) text.push_back(static_cast<char>(korvex::platform::cellChar(c, row)));
    }
    return text;
}

uint8_t UiTest::attrAt(int col, int row) const {
    return korvex::platform::cellAttr(col, row);
}
