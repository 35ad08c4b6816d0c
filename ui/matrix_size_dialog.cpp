#include "ui/matrix_size_dialog.h"

#include "platform/terminal/keyboard.h"
#include "ui/box_drawing.h"
#include "ui/box_windows.h"
#include "ui/desktop.h"
#include "ui/message_boxes.h"
#include "ui/text_entry.h"

namespace korvex::ui {

namespace {

constexpr int kDigits = 3;

void writeHeading(Desktop& d, const char* firstLine) {
    writeBoxText(d.InputBoxWindow, 4, 1, WHITE, BLACK, firstLine);
    writeBoxText(d.InputBoxWindow, 4, 2, WHITE, BLACK, "the space below.  Press ENTER when");
    writeBoxText(d.InputBoxWindow, 4, 3, WHITE, BLACK, "completed or ESCAPE to cancel.");
}

// Adds a digit at the right: it replaces the lone 0 of an empty field,
// otherwise the digits move one place left and the leftmost is lost.
void pushDigit(char* field, char digit) {
    if (field[0] == ' ' && field[1] == ' ' && field[2] == '0') {
        field[2] = digit;
        return;
    }
    field[0] = field[1];
    field[1] = field[2];
    field[2] = digit;
}

// Removes the last digit; an empty field shows 0 in its last place.
void dropDigit(char* field) {
    field[2] = field[1];
    field[1] = field[0];
    field[0] = ' ';
    if (field[2] == ' ') field[2] = '0';
}

int fieldValue(const char* field) {
    int value = 0;
    for (int i = 0; i < kDigits; ++i) {
        value = static_cast<int>(value * 10 + (field[i] == ' ' ? 0 : field[i] - '0'));
    }
    return value;
}

// One step: 1 to 255, or -1 for Esc.
int askSize(Desktop& d, const char* firstLine) {
    const TextField field{d.InputBoxWindow, 10, 5, kDigits, nullptr, false};
    char digits[kDigits] = {' ', ' ', '0'};
    writeHeading(d, firstLine);
    for (;;) {
        drawField(field, digits);
        if (d.InputBoxWindow->level == 0) presentBox(d.InputBoxWindow, 20, 14);
        placeFieldCursor(field, kDigits - 1);
        showCursor(d);
        {
            // Keys typed ahead are kept, and a paste enters its digits as if
            // typed (nothing else in it counts, and it never ends the step).
            platform::FieldInput input;
            for (;;) {
                platform::readFieldInput(input);
                bool changed = false;
                if (input.isPaste) {
                    for (char c : input.text) {
                        if (c >= '0' && c <= '9') {
                            pushDigit(digits, c);
                            changed = true;
                        }
                    }
                } else {
                    const auto scan = static_cast<uint8_t>(input.key >> 8);
                    const auto ch = static_cast<uint8_t>(input.key & 0xFF);
                    if (ch == platform::screen_keys::kEsc) return -1;
                    if (ch == platform::screen_keys::kEnter) break;
                    if (ch >= '0' && ch <= '9') {
                        pushDigit(digits, static_cast<char>(ch));
                        changed = true;
                    } else if (ch == 8 || ((ch == 0 || ch == 0xE0) && scan == 0x53)) {
                        dropDigit(digits);
                        changed = true;
                    }
                }
                if (!changed) continue;
                drawField(field, digits);
                placeFieldCursor(field, kDigits - 1);
            }
        }
        int value = fieldValue(digits);
        if (value >= 1 && value <= 255) return value;
        hideCursor(d);
        ImportErrorBox(d, import_error::kElementRange, 0);
    }
}

}  // namespace

int MatrixSizeDialog(Desktop& d, int& rows, int& cols) {
    if (d.InputBoxWindow == nullptr) return -1;
    if (d.InputBoxWindow->level != 0) hideWindow(d.InputBoxWindow);
    clearBox(d.InputBoxWindow, WHITE, BLACK);
    int newRows = askSize(d, "Please enter the number of ROWS in");
    int newCols = newRows < 0 ? -1 : askSize(d, "Please enter the number of COLS in");
    hideCursor(d);
    hideWindow(d.InputBoxWindow);
    if (newCols < 0) return -1;
    rows = newRows;
    cols = newCols;
    return 0;
}

}  // namespace korvex::ui
