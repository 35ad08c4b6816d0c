// Display state: the colour names and taking and giving back the text screen.
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

int BLACK = 0, BLUE = 1, RED = 4, LIGHTGRAY = 7, YELLOW = 14, WHITE = 15;

namespace {

void clearScreenModel() {
    auto& video = platform::videoMemory();
    for (int i = 0; i < platform::kScreenCols * platform::kScreenRows; ++i) {
        video.bytes[i * 2] = ' ';
        video.bytes[i * 2 + 1] = 0x07;
    }
    video.cursorCol = 0;
    video.cursorRow = 0;
}

}  // namespace

void initDisplay() {
    detail::noteStartCursorShape();
    const bool monochrome = platform::terminal().monochrome();
    BLACK = 0;
    BLUE = monochrome ? 0 : 1;
    RED = monochrome ? 0 : 4;
    LIGHTGRAY = 7;
    YELLOW = monochrome ? 7 : 14;
    WHITE = 15;
}

void setTextMode() {
    clearScreenModel();
}

void restoreDisplay() {
    clearScreenModel();
    detail::restoreStartCursorShape();
}

}  // namespace korvex::ui
