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

// The depth a terminal of `colours` colours and `pairs` colour pairs (pair 0
// included, as curses counts them) is drawn with. Sixteen needs a pair for
// every foreground on every background. Eight needs only a few pairs: the
// backend takes them as the screen first uses each combination, and a screen
// uses far fewer than 64 (a terminal of 8 colours has pairs 1 to 63).
ColourDepth colourDepthFor(int colours, int pairs);

// NO_COLOR set and not empty (the value of getenv, or nullptr): the user asks
// for no colours; the terminal's own colours are used with bold and reverse.
bool noColourRequested(const char* value);

}  // namespace korvex::platform
