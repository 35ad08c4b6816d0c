// The viewport of the list on screen, shared by whichever list is shown, and
// the moves that change it.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

struct ListView {
    int first = 0;
    int last = 0;
    int count = 0;
    int current = 0;
    int top = 0;
    int bottom = 0;
};

class Desktop;

// A list on screen: its window (one of the desktop's), how many cells of a
// row the highlight covers, and how a row and the whole list are drawn.
struct ListDescriptor {
    Window* Desktop::*window;
    int highlightCells;
    void (*writeRow)(Desktop& desktop, int index, int visibleRow);
    void (*drawAll)(Desktop& desktop);
};

// The two lists of the program (selection_list.h, status_list.h).
extern const ListDescriptor selectionListDescriptor;
extern const ListDescriptor statusListDescriptor;

// Which list a move works on.
using ListId = const ListDescriptor*;
constexpr ListId kSelectionList = &selectionListDescriptor;
constexpr ListId kStatusList = &statusListDescriptor;

// The moves work on the desktop's listView.

// The viewport at the start of a list of count rows.
void resetListView(Desktop& desktop, int count);

void saveListView(Desktop& desktop);
void restoreListView(Desktop& desktop);

// One row up or down, scrolling the window by a line at the edge.
void listUp(Desktop& desktop, ListId which);
void listDown(Desktop& desktop, ListId which);

// 1 when the whole list must be drawn again, 0 when the highlight was moved
// already or nothing changed. which says the list whose highlight moves.
int listPageUp(Desktop& desktop);
int listPageDown(Desktop& desktop);
int listHome(Desktop& desktop, ListId which = kSelectionList);
int listEnd(Desktop& desktop, ListId which = kSelectionList);

// The six keys that move through a list: Up, Down, Home, End, PgUp and PgDn
// (screen key values), with the list drawn again where the move needs it.
// False for any other key, which is left to the caller.
bool navigateList(Desktop& desktop, ListId which, uint16_t key);

// Draws one row of a list at its visible place, with or without the
// highlight; the highlight is laid over the screen cells only.
void drawListRow(Desktop& desktop, ListId which, int index, bool highlighted);

}  // namespace korvex::ui
