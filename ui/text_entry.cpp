#include "ui/text_entry.h"

#include <string>

#include "platform/terminal/keyboard.h"
#include "ui/box_drawing.h"

namespace korvex::ui {

namespace {

constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanDel = 0x53;

void drawFieldCell(const TextField& field, int position, uint8_t ch) {
    writeChar(field.window, static_cast<int>(field.col + position), field.row, BLACK, LIGHTGRAY,
              ch);
}

}  // namespace

void drawField(const TextField& field, const char* buffer) {
    for (int i = 0; i < field.length; ++i) {
        drawFieldCell(field, i, static_cast<uint8_t>(buffer[i]));
    }
}

void placeFieldCursor(const TextField& field, int position) {
    // The window is bordered: interior coordinates are one less than outer ones.
    setCursor(field.window, static_cast<int>(field.col - 1 + position),
              static_cast<int>(field.row - 1));
}

namespace {

// What became of a character entered into the field.
enum class Entered { Refused, Stored, Filled };

// A character typed or pasted at position: stored when the field's filter
// takes it. Filled when it went into the field's last cell.
Entered enterChar(const TextField& field, char* buffer, int& position, uint8_t ch) {
    const int last = static_cast<int>(field.length - 1);
    uint8_t accepted = field.filter != nullptr ? field.filter(position, ch) : 0;
    if (accepted == 0) return Entered::Refused;
    buffer[position] = static_cast<char>(accepted);
    drawFieldCell(field, position, accepted);
    if (accepted == ' ' && field.spaceBlanksRest) {
        for (int i = static_cast<int>(position + 1); i <= last; ++i) buffer[i] = ' ';
        drawField(field, buffer);
        return Entered::Stored;
    }
    if (position == last) return Entered::Filled;
    ++position;
    return Entered::Stored;
}

// A pasted text replaces the field from the editing position to its end:
// every character as if typed, through the field's own filter (Enter, Esc
// and the other control codes in it are refused like any character the
// field has no place for), until the last cell is filled; the rest of the
// text is dropped, and what the paste leaves of the field after its last
// character is blanked. A paste the field takes nothing of changes nothing.
void enterPaste(const TextField& field, char* buffer, int& position, const std::string& text) {
    bool stored = false;
    for (char c : text) {
        const Entered entered = enterChar(field, buffer, position, static_cast<uint8_t>(c));
        if (entered == Entered::Filled) return;
        if (entered == Entered::Stored) stored = true;
    }
    if (!stored) return;
    for (int i = position; i < field.length; ++i) buffer[i] = ' ';
    drawField(field, buffer);
}

}  // namespace

int editField(const TextField& field, char* buffer, int& position) {
    const int last = static_cast<int>(field.length - 1);
    if (position < 0) position = 0;
    if (position > last) position = last;
    platform::FieldInput input;
    for (;;) {
        placeFieldCursor(field, position);
        // Keys typed ahead are kept: the field takes them in turn.
        platform::readFieldInput(input);
        if (input.isPaste) {
            enterPaste(field, buffer, position, input.text);
            continue;
        }
        const auto scan = static_cast<uint8_t>(input.key >> 8);
        const auto ch = static_cast<uint8_t>(input.key & 0xFF);
        if (ch == platform::screen_keys::kEnter) return 0;
        if (ch == platform::screen_keys::kEsc) return -1;
        if (ch == 8) {
            if (position > 0) --position;
            continue;
        }
        // A key without a character; 0xE0 with a scan code is one of the
        // grey keys, without one the character 0xE0 (alpha).
        if (ch == 0 || (ch == 0xE0 && scan != 0)) {
            if (scan == kScanLeft) {
                if (position > 0) --position;
            } else if (scan == kScanRight) {
                if (position < last) ++position;
            } else if (scan == kScanDel) {
                for (int i = position; i < last; ++i) buffer[i] = buffer[i + 1];
                buffer[last] = ' ';
                drawField(field, buffer);
            }
            continue;
        }
        enterChar(field, buffer, position, ch);
    }
}

}  // namespace korvex::ui
