/*
 * Holds the one screen model that videoMemory() hands out by reference, and sets its cells and
 * cursor back to the start state.
 */
#include "platform/terminal/video_memory.h"

namespace korvex::platform {

namespace {
VideoMemory g_video;
}

VideoMemory& videoMemory() {
    return g_video;
}

void resetVideoMemory() {
    for (int i = 0; i < kScreenCols * kScreenRows; ++i) {
        g_video.bytes[i * 2] = ' ';
        g_video.bytes[i * 2 + 1] = 0x07;
    }
    g_video.cursorCol = 0;
    g_video.cursorRow = 0;
    g_video.cursorStart = 6;
    g_video.cursorEnd = 7;
}

}  // namespace korvex::platform
