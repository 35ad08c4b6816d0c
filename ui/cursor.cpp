// The text cursor's shape: hidden by setting bit 5 of its start line.
#include "platform/terminal/video_memory.h"
#include "ui/window.h"
#include "ui/window_internal.h"

namespace korvex::ui {

namespace {

constexpr uint8_t kHiddenStart = 0x21;
constexpr uint8_t kHiddenEnd = 0;

struct CursorShape {
    uint8_t start = 6;
    uint8_t end = 7;
};

CursorShape g_startShape;
CursorShape g_keptShape;
bool g_haveKeptShape = false;

}  // namespace

int hideCursor() {
    auto& video = platform::videoMemory();
    if (video.cursorStart & 0x20) return -1;
    g_keptShape = {video.cursorStart, video.cursorEnd};
    g_haveKeptShape = true;
    video.cursorStart = kHiddenStart;
    video.cursorEnd = kHiddenEnd;
    return 0;
}

void showCursor() {
    auto& video = platform::videoMemory();
    const CursorShape& shape = g_haveKeptShape ? g_keptShape : g_startShape;
    video.cursorStart = shape.start;
    video.cursorEnd = shape.end;
}

namespace detail {

void noteStartCursorShape() {
    const auto& video = platform::videoMemory();
    g_startShape = {video.cursorStart, video.cursorEnd};
    g_haveKeptShape = false;
}

void restoreStartCursorShape() {
    auto& video = platform::videoMemory();
    video.cursorStart = g_startShape.start;
    video.cursorEnd = g_startShape.end;
}

}  // namespace detail

}  // namespace korvex::ui
