// The file selection list: the rows of a list of files in ListWindow, with
// the include marks the user sets. The list knows nothing of where its rows
// come from: a screen hands it a SelectionRows before drawing it.
#pragma once

#include <cstdint>

namespace korvex::ui {

class Desktop;

// The texts of one row as the list shows them: the name (up to 8 characters
// shown), the Type text and the comment, each zero-terminated.
struct SelectionRowText {
    const char* name;
    const char* type;
    const char* comment;
};

// The rows a selection list draws and marks.
class SelectionRows {
  public:
    virtual ~SelectionRows() = default;
    virtual int rowCount() const = 0;
    virtual SelectionRowText rowText(int index) const = 0;
    virtual bool included(int index) const = 0;
    virtual void setIncluded(int index, bool include) = 0;
};

// The rows the desktop's list draws from now on; nullptr (the start) draws an
// empty list.
void setSelectionRows(Desktop& desktop, SelectionRows* rows);

// Clears ListWindow, writes the visible rows and highlights the current one.
void drawSelectionList(Desktop& desktop);

// Writes file row index at visible row visibleRow (no highlight).
void writeSelectionRow(Desktop& desktop, int index, int visibleRow);

// Flips the mark of the current row, draws it again and moves down.
void toggleInclude(Desktop& desktop);
// Clears the marks of every other row and blanks their visible marks, then
// toggles the current row: at most one file is marked.
void toggleIncludeExclusive(Desktop& desktop);
void includeAll(Desktop& desktop);
void excludeAll(Desktop& desktop);

// True when any row is marked.
bool anyIncluded(const Desktop& desktop);

}  // namespace korvex::ui
