// How one screen cell looks on a terminal: the attribute byte's colours as
// curses colour numbers, or for a terminal without colours the monochrome
// display's renditions (normal, bright, reverse, invisible). Pure functions;
// the ncurses backend applies the result.
#pragma once

#include <cstdint>

namespace korvex::platform {

enum class ColourDepth : uint8_t {
    Monochrome,  // no colours: bold and reverse only
    Eight,       // colours 0-7; bright foregrounds become bold
    Sixteen,     // colours 0-15
};

struct CellLook {
    int fg = 7;  // curses colour number (not used for Monochrome)
    int bg = 0;  // curses colour number 0-7 (not used for Monochrome)
    bool bold = false;
    bool reverse = false;
    bool blank = false;  // show a space whatever the character
};

// PC colour number (0 black, 1 blue, ... 6 brown, 7 light grey, +8 bright)
// to the curses colour number (0 black, 1 red, 2 green, 3 yellow, 4 blue, ...).
int cursesColour(int pcColour);

// Foreground in bits 0-3, background in bits 4-6; the blink bit 7 is ignored.
CellLook cellLook(uint8_t attribute, ColourDepth depth);

}  // namespace korvex::platform
