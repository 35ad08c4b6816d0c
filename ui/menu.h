// Pull-down menus: a static definition per menu, built once into a bordered
// window, and the choosing loop over the BIOS key words.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

// Colours are plain colour numbers; they are not mapped for monochrome.
struct MenuColours {
    int16_t itemFg;
    int16_t itemBg;
    int16_t hotMark;  // -1: hot letters are not marked
    int16_t barFg;
    int16_t barBg;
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
    MenuColours* colours;
    BorderDescriptor* border;
    MenuKeys* keys;
    int16_t titleFg;
    int16_t titleBg;
    int16_t titleCol;
    const char* title;
    int16_t fill;
    const char* const* items;  // ended by nullptr
    int16_t lastItem;          // set by buildMenu: number of items - 1
    int16_t rows;              // set by buildMenu: number of items
    const int16_t* hotIndex;   // one per item, -1 for none
    // The highlighted item; kept between openings.
    int16_t currentItem;
};

// The BIOS key word of the last key runMenu read.
extern uint16_t LastMenuKey;

// Builds the pull-down window of a menu. 0, or the negative result of
// createWindow.
int16_t buildMenu(Window*& window, MenuDef* menuDef);

// Lets the user choose in a pull-down: the item index, or -1 when an exit key
// (Left, Right, Esc) was pressed; LastMenuKey tells which.
int16_t runMenu(Window* window);

}  // namespace korvex::ui
