// Pull-down menus: a static definition per menu, built once into a bordered
// window, and the choosing loop over the BIOS key words.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

class Desktop;

// Colours are plain colour numbers; they are not mapped for monochrome.
struct MenuColours {
    int itemFg;
    int itemBg;
    int hotMark;  // -1: hot letters are not marked
    int barFg;
    int barBg;
};

// BIOS key words (scan code * 256 + character code).
struct MenuKeys {
    uint16_t first;
    uint16_t last;
    uint16_t up;
    uint16_t down;
    uint16_t select;
    uint16_t pageUp;
    uint16_t pageDown;
    const uint16_t* exitKeys;  // ended by 0
};

struct MenuDef {
    const MenuColours* colours;
    // Copied into the pull-down's own border when it is built.
    const BorderDescriptor* border;
    const MenuKeys* keys;
    int titleFg;
    int titleBg;
    int titleCol;
    const char* title;
    int fill;
    const char* const* items;  // ended by nullptr
    int lastItem;              // set by buildMenu: number of items - 1
    int rows;                  // set by buildMenu: number of items
    const int* hotIndex;       // one per item, -1 for none
    // The highlighted item; kept between openings.
    int currentItem;
};

// Builds the pull-down window of a menu on the desktop. 0, or the negative
// result of createWindow.
int buildMenu(Desktop& desktop, Window*& window, MenuDef* menuDef);

// Lets the user choose in a pull-down: the item index, or -1 when an exit key
// (Left, Right, Esc) was pressed; the desktop's LastMenuKey tells which.
int runMenu(Desktop& desktop, Window* window);

}  // namespace korvex::ui
