#include "ui/text_entry.h"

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

// A character typed or pasted at position: stored when the field's filter
// takes it.
void enterChar(const TextField& field, char* buffer, int& position, uint8_t ch) {
    const int last = static_cast<int>(field.length - 1);
    uint8_t accepted = field.filter != nullptr ? field.filter(position, ch) : 0;
    if (accepted == 0) return;
    buffer[position] = static_cast<char>(accepted);
    drawFieldCell(field, position, accepted);
    if (accepted == ' ' && field.spaceBlanksRest) {
        for (int i = static_cast<int>(position + 1); i <= last; ++i) buffer[i] = ' ';
        drawField(field, buffer);
    } else if (position < last) {
        ++position;
    }
}

}  // namespace

int editField(const TextField& field, char* buffer, int& position) {
    const int last = static_cast<int>(field.length - 1);
    if (position < 0) position = 0;
    if (position > last) position = last;
    const platform::TextEntryScope entry;
    platform::FieldInput input;
    for (;;) {
        placeFieldCursor(field, position);
        // Keys typed ahead are kept: the field takes them in turn.
        platform::readFieldInput(input);
        if (input.isPaste) {
            // Every character as if typed, through the field's own filter;
            // Enter, Esc and the other control codes in it are refused like
            // any character the field has no place for.
            for (char c : input.text) enterChar(field, buffer, position, static_cast<uint8_t>(c));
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
        if (ch == 0 || ch == 0xE0) {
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
