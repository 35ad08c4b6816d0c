// printf-style text written into a window through the program's putText: a
// convenience of the tests (the program composes its texts itself).
#pragma once

#include <cstdarg>
#include <cstdio>

#include "ui/window.h"

namespace korvex::testing {

// As printf into a line of at most 511 characters, then ui::putText.
inline void printText(ui::Window* window, int fg, int bg, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

inline void printText(ui::Window* window, int fg, int bg, const char* format, ...) {
    if (window == nullptr || format == nullptr) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    ui::putText(window, fg, bg, line);
}

}  // namespace korvex::testing
