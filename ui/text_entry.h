// The one-line field editor of the text-entry dialogs. The field is a buffer of
// a fixed number of characters shown in BLACK on LIGHTGRAY; the editing
// position moves with Backspace, Left and Right, Del pulls the rest of the
// field left, and typed characters overwrite the field one by one.
#pragma once

#include <cstdint>

#include "ui/window.h"

namespace korvex::ui {

// Decides whether a typed character may enter the field at a position:
// returns the character to store (a letter may come back in upper case), or 0
// to refuse it.
using FieldFilter = uint8_t (*)(int position, uint8_t ch);

struct TextField {
    Window* window = nullptr;
    int col = 0;  // first field cell, counted from the window's outer corner
    int row = 0;
    int length = 0;
    FieldFilter filter = nullptr;
    // A typed space also blanks the rest of the field and the editing
    // position stays on it.
    bool spaceBlanksRest = true;
};

// Writes the whole field (length bytes of buffer, any byte value).
void drawField(const TextField& field, const char* buffer);

// Moves the text cursor onto the field cell at position.
void placeFieldCursor(const TextField& field, int position);

// Edits buffer (field.length bytes) from position on until Enter (0) or Esc
// (-1); position is left where editing stopped. The field must be on screen;
// showing and hiding the cursor is the caller's. Keys typed ahead are kept
// (no flush before a read). A pasted text replaces the field from the
// editing position to its end: its characters enter as if typed, its
// refused characters dropped, until the field's last cell is filled; the
// rest of the field is blanked. A paste never ends the editing.
int editField(const TextField& field, char* buffer, int& position);

}  // namespace korvex::ui
