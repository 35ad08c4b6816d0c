// The viewport of the list on screen, shared by whichever list is shown, and
// the moves that change it.
#pragma once

#include <cstdint>

namespace korvex::ui {

struct ListView {
    int16_t first = 0;
    int16_t last = 0;
    int16_t count = 0;
    int16_t current = 0;
    int16_t top = 0;
    int16_t bottom = 0;
};

extern ListView listView;

// Which list a move works on.
constexpr int16_t kSelectionList = 0;
constexpr int16_t kStatusList = 1;

// The viewport at the start of a list of count rows.
void resetListView(int16_t count);

void saveListView();
void restoreListView();

// One row up or down, scrolling the window by a line at the edge.
void listUp(int16_t which);
void listDown(int16_t which);

// 1 when the whole list must be drawn again, 0 when the highlight was moved
// already or nothing changed. which says the list whose highlight moves.
int16_t listPageUp();
int16_t listPageDown();
int16_t listHome(int16_t which = kSelectionList);
int16_t listEnd(int16_t which = kSelectionList);

// Draws one row of a list at its visible place, with or without the
// highlight; the highlight is laid over the screen cells only.
void drawListRow(int16_t which, int16_t index, bool highlighted);

}  // namespace korvex::ui
