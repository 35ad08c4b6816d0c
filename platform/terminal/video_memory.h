// The 80x25 text video memory model. Everything the program shows is stored
// here as (character byte, attribute byte) pairs, row by row, exactly as a
// text-mode video segment holds them. Each terminal backend holds the model it
// renders (terminal_backend.h); tests read it back directly.
#pragma once

#include <cstdint>

namespace korvex::platform {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct VideoMemory {
    // Byte offset of cell (col, row) is (row * kScreenCols + col) * 2; the
    // character byte comes first, then the attribute byte.
    uint8_t bytes[kScreenCols * kScreenRows * 2];
    int cursorCol;
    int cursorRow;
    // Cursor shape as start and end scan lines; start line bit 5 set means hidden.
    uint8_t cursorStart;
    uint8_t cursorEnd;
};

// The model of the terminal in use (terminal_backend.h).
VideoMemory& videoMemory();

// Clears a model to blanks in light grey on black, cursor at the top left
// with the normal underline shape; without one, the model of the terminal in
// use. Called at start and by tests.
void resetVideoMemory(VideoMemory& video);
void resetVideoMemory();

inline uint8_t cellChar(const VideoMemory& video, int col, int row) {
    return video.bytes[(row * kScreenCols + col) * 2];
}
inline uint8_t cellAttr(const VideoMemory& video, int col, int row) {
    return video.bytes[(row * kScreenCols + col) * 2 + 1];
}
inline uint8_t cellChar(int col, int row) {
    return videoMemory().bytes[(row * kScreenCols + col) * 2];
}
inline uint8_t cellAttr(int col, int row) {
    return videoMemory().bytes[(row * kScreenCols + col) * 2 + 1];
}
inline bool cursorHidden() {
    return (videoMemory().cursorStart & 0x20) != 0;
}

}  // namespace korvex::platform
