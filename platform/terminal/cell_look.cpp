#include "platform/terminal/cell_look.h"

namespace korvex::platform {

int cursesColour(int pcColour) {
    // PC order is blue-green-red in bits 0-2; curses has red-green-blue.
    static constexpr int kBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kBase[pcColour & 7] + (pcColour & 8);
}

CellLook cellLook(uint8_t attribute, ColourDepth depth) {
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    CellLook look;
    switch (depth) {
        case ColourDepth::Sixteen:
            look.fg = cursesColour(fg);
            look.bg = cursesColour(bg);
            break;
        case ColourDepth::Eight:
            look.fg = cursesColour(fg & 7);
            look.bg = cursesColour(bg);
            look.bold = (fg & 8) != 0;
            break;
        case ColourDepth::Monochrome:
            // A monochrome display knows light on dark (07, bright 0F),
            // dark on light (70) and nothing (00). Other pairs, from colour
            // numbers written for a colour display, go by which side is
            // lighter so that highlighted text still stands out.
            if (fg == 0 && bg == 0) {
                look.blank = true;
            } else if (bg != 0 && (fg & 7) < bg) {
                look.reverse = true;
                look.bold = (fg & 8) != 0;
            } else {
                look.bold = (fg & 8) != 0;
            }
            break;
    }
    return look;
}

ColourDepth colourDepthFor(int colours, int pairs) {
    if (colours >= 16 && pairs > 16 * 8) return ColourDepth::Sixteen;
    if (colours >= 8 && pairs > 1) return ColourDepth::Eight;
    return ColourDepth::Monochrome;
}

bool noColourRequested(const char* value) {
    return value != nullptr && value[0] != '\0';
}

}  // namespace korvex::platform
