// Display state: the colour names and taking and giving back the text screen.
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"
#include "ui/desktop.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

namespace {

// A cell is two bytes, the character and then its attribute; 0x07 is light grey on black.
void clearScreenModel(platform::VideoMemory& video) {
    for (int i = 0; i < platform::kScreenCols * platform::kScreenRows; ++i) {
        video.bytes[i * 2] = ' ';
        video.bytes[i * 2 + 1] = 0x07;
    }
    video.cursorCol = 0;
    video.cursorRow = 0;
}

}  // namespace

// Must run before anything is drawn in these colours, as they are read at drawing time. On a
// monochrome display blue and red become black and yellow becomes light grey.
void initDisplay(Desktop& desktop) {
    detail::noteStartCursorShape(desktop);
    const bool monochrome = desktop.terminal.monochrome();
    desktop.colours.BLUE = monochrome ? 0 : 1;
    desktop.colours.RED = monochrome ? 0 : 4;
    desktop.colours.YELLOW = monochrome ? 7 : 14;
}

void setTextMode(Desktop& desktop) {
    clearScreenModel(desktop.video);
}

// Relies on initDisplay having noted the cursor shape.
void restoreDisplay(Desktop& desktop) {
    clearScreenModel(desktop.video);
    detail::restoreStartCursorShape(desktop);
}

}  // namespace korvex::ui
