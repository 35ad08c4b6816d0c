/*
 * Fills a screen model cell by cell and homes its cursor; TerminalBackend's constructor runs this
 * because VideoMemory has no initial values itself.
 */
#include "platform/terminal/video_memory.h"

namespace korvex::platform {

void resetVideoMemory(VideoMemory& video) {
    for (int i = 0; i < kScreenCols * kScreenRows; ++i) {
        video.bytes[i * 2] = ' ';
        video.bytes[i * 2 + 1] = 0x07;
    }
    video.cursorCol = 0;
    video.cursorRow = 0;
    video.cursorStart = 6;
    video.cursorEnd = 7;
}

void resetVideoMemory() {
    resetVideoMemory(videoMemory());
}

}  // namespace korvex::platform
