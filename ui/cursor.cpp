// The text cursor's shape: hidden by setting bit 5 of its start line.
#include "platform/terminal/video_memory.h"
#include "ui/desktop.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

namespace {

// Bit 5, 0x20, is the one hideCursor tests, so a cursor hidden here is recognised as hidden.
constexpr uint8_t kHiddenStart = 0x21;
constexpr uint8_t kHiddenEnd = 0;

}  // namespace

// Returns -1 and changes nothing when the cursor is already hidden; otherwise a second call would
// keep the hidden shape and showCursor could not bring back the visible one.
int hideCursor(Desktop& desktop) {
    auto& video = desktop.video;
    if (video.cursorStart & 0x20) return -1;
    desktop.keptCursor = {video.cursorStart, video.cursorEnd};
    desktop.haveKeptCursor = true;
    video.cursorStart = kHiddenStart;
    video.cursorEnd = kHiddenEnd;
    return 0;
}

void showCursor(Desktop& desktop) {
    auto& video = desktop.video;
    // Before the first successful hideCursor there is no kept shape, so the one noted at the start
    // is used.
    const CursorShape& shape = desktop.haveKeptCursor ? desktop.keptCursor : desktop.startCursor;
    video.cursorStart = shape.start;
    video.cursorEnd = shape.end;
}

namespace detail {

// Also drops any kept shape, so that showCursor falls back on the shape noted here.
void noteStartCursorShape(Desktop& desktop) {
    const auto& video = desktop.video;
    desktop.startCursor = {video.cursorStart, video.cursorEnd};
    desktop.haveKeptCursor = false;
}

void restoreStartCursorShape(Desktop& desktop) {
    auto& video = desktop.video;
    video.cursorStart = desktop.startCursor.start;
    video.cursorEnd = desktop.startCursor.end;
}

}  // namespace detail

}  // namespace korvex::ui
