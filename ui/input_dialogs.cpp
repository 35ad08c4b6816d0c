/*
 * Asks for a line of text in a box and hands it back once it is acceptable. The public dialogs
 * differ in window, field length, character filter and a finish function; runTextDialog does the
 * rest for all of them. Text travels from the initial value through fillField into a fixed-length
 * buffer padded with spaces, is edited there, and is turned into a string by finish. The buffers
 * have no terminating zero, so the length must go with them.
 */
#include "ui/input_dialogs.h"

#include <initializer_list>
#include <optional>

#include "ui/box_drawing.h"
#include "ui/box_windows.h"
#include "ui/desktop.h"
#include "ui/text_entry.h"

namespace korvex::ui {

namespace {

struct PromptLine {
    int col;
    int row;
    const char* text;
};

// Size of the buffer in nameDialog; a length passed to it must not exceed this.
constexpr int kMaxField = 63;

bool isLetter(uint8_t ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}
bool isDigit(uint8_t ch) {
    return ch >= '0' && ch <= '9';
}
// Covers 0x21 to 0x7E without letters and digits. The space is left out, so printableChar tests
// for it separately.
bool isPunctuation(uint8_t ch) {
    return ch > ' ' && ch < 0x7F && !isLetter(ch) && !isDigit(ch);
}
uint8_t upper(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : ch;
}

// The filters return the character to store, possibly changed, or 0 for one that is not accepted.
// Here the position matters: '7' is refused at position 0 but kept at position 3, while 'a'
// becomes 'A' anywhere.
uint8_t filenameChar(int position, uint8_t ch) {
    if (isLetter(ch)) return upper(ch);
    if (ch == ' ') return ch;
    if (isDigit(ch) || ch == '\'') return position == 0 ? 0 : ch;
    return 0;
}

// The position is ignored, so unlike filenameChar this lets a name begin with a digit or a full
// stop.
uint8_t importFilenameChar(int, uint8_t ch) {
    if (isLetter(ch)) return upper(ch);
    if (isDigit(ch) || ch == ' ' || ch == '.') return ch;
    return 0;
}

uint8_t printableChar(int, uint8_t ch) {
    return (isLetter(ch) || isDigit(ch) || ch == ' ' || isPunctuation(ch)) ? ch : 0;
}

// A comment is the PC's own text, shown and listed in code page 437: it takes
// the characters beyond ASCII (é, ü, £, box drawing ...) as well. A path
// does not: the file system names directories in the locale's bytes, which a
// code page 437 byte would not match.
uint8_t commentChar(int position, uint8_t ch) {
    return ch >= 0x80 ? ch : printableChar(position, ch);
}

// Fills the field buffer with text, cut or padded with spaces to length.
void fillField(char* buffer, int length, std::string_view text) {
    for (int i = 0; i < length; ++i) {
        buffer[i] = static_cast<size_t>(i) < text.size() ? text[static_cast<size_t>(i)] : ' ';
    }
}

// With no space in the field, find gives npos and substr takes the whole length, so a full
// 8-character name works. A field that starts with a space gives an empty string.
std::string upToFirstSpace(const char* buffer, int length) {
    std::string_view text(buffer, static_cast<size_t>(length));
    return std::string(text.substr(0, text.find(' ')));
}

// Draws the dialog, runs the field editor and hands the field to finish on
// every Enter: a text ends the dialog with 0, none keeps it open with the
// editing position back at the first character. Esc ends it with -1.
template <typename Finish>
int runTextDialog(Desktop& d, Window* window, int left, std::initializer_list<PromptLine> prompts,
                  const TextField& field, char* buffer, std::string& out, Finish finish) {
    // A missing window looks like Esc to the caller.
    if (window == nullptr) return -1;
    clearBox(window, WHITE, BLACK);
    for (const PromptLine& line : prompts) {
        writeBoxText(window, line.col, line.row, WHITE, BLACK, line.text);
    }
    // The field is drawn before the box is presented, so the box appears complete; the cursor is
    // placed and shown after that.
    drawField(field, buffer);
    presentBox(window, left, 14);
    int position = 0;
    placeFieldCursor(field, position);
    showCursor(d);
    // Stays -1 unless finish accepts a text, and out is assigned nowhere else, which is how Esc
    // leaves the caller's string unchanged.
    int result = -1;
    for (;;) {
        if (editField(field, buffer, position) != 0) break;
        std::optional<std::string> text = finish(buffer);
        if (text) {
            out = std::move(*text);
            result = 0;
            break;
        }
        position = 0;
    }
    // Both ways out of the loop pass here, so the cursor and the window are put away after Enter
    // as well as Esc.
    hideCursor(d);
    hideWindow(window);
    return result;
}

constexpr PromptLine kNamePrompt[] = {{4, 1, "Please enter the filename in the"},
                                      {4, 2, "space below.  Press ENTER when"},
                                      {4, 3, "completed or ESCAPE to cancel."}};

// The start text goes into the field without passing through the filter, so a caller should offer
// one that the filter would accept.
int nameDialog(Desktop& d, std::string& name, int length, FieldFilter filter,
               std::string_view start) {
    TextField field{d.InputBoxWindow, 10, 5, length, filter, true};
    char buffer[kMaxField];
    fillField(buffer, length, start);
    return runTextDialog(d, d.InputBoxWindow, 20, {kNamePrompt[0], kNamePrompt[1], kNamePrompt[2]},
                         field, buffer, name,
                         [length](const char* text) -> std::optional<std::string> {
                             std::string entered = upToFirstSpace(text, length);
                             // No value keeps the dialog open, so a blank name cannot be returned.
                             if (entered.empty()) return std::nullopt;
                             return entered;
                         });
}

}  // namespace

int FilenameDialog(Desktop& d, std::string& name, const char* initial) {
    return nameDialog(d, name, 8, filenameChar, initial != nullptr ? initial : "");
}

int ImportFilenameDialog(Desktop& d, std::string& name) {
    return nameDialog(d, name, 12, importFilenameChar, "");
}

// Keeps the full initial path beside the 63 characters that fit the field. An 80-character path
// shows its first 63; Enter on the untouched field returns all 80, but after a change the result
// is at most the 63 in the field.
int PathnameDialog(Desktop& d, std::string& path, std::string_view initial) {
    constexpr int kLength = 63;
    TextField field{d.WideInputWindow, 2, 5, kLength, printableChar, true};
    char buffer[kLength];
    const std::string dataDir(initial);
    fillField(buffer, kLength, dataDir);
    // A second copy of the field as first shown, since buffer is changed by editing.
    char offered[kLength];
    fillField(offered, kLength, dataDir);
    return runTextDialog(d, d.WideInputWindow, 5,
                         {{4, 1, "Please enter the pathname in the space below."},
                          {4, 2, "Press ENTER when completed or ESCAPE to cancel."}},
                         field, buffer, path, [&](const char* text) -> std::optional<std::string> {
                             // The comparison covers the padded field, so typing a character and
                             // restoring it still counts as unchanged. The test for an empty
                             // dataDir matters because a blank field would otherwise match and
                             // return an empty path.
                             if (!dataDir.empty() && std::string_view(text, kLength) ==
                                                         std::string_view(offered, kLength)) {
                                 return dataDir;
                             }
                             std::string_view entered(text, kLength);
                             // Searching from the end removes the padding but keeps spaces inside
                             // the path: "/my data" followed by spaces gives "/my data".
                             size_t end = entered.find_last_not_of(' ');
                             if (end == std::string_view::npos) return std::nullopt;
                             return std::string(entered.substr(0, end + 1));
                         });
}

int CommentDialog(Desktop& d, std::string_view current, std::string& comment) {
    constexpr int kLength = 42;
    TextField field{d.WideInputWindow, 13, 5, kLength, commentChar, false};
    char buffer[kLength];
    fillField(buffer, kLength, current);
    // This finish accepts anything, so the first Enter ends the dialog; a blank field gives 42
    // spaces, not an empty string.
    return runTextDialog(
        d, d.WideInputWindow, 5,
        {{10, 1, "Please enter the new comment in the space below."},
         {10, 2, "Press ENTER when completed or ESCAPE to cancel."}},
        field, buffer, comment,
        [](const char* text) -> std::optional<std::string> { return std::string(text, kLength); });
}

}  // namespace korvex::ui
