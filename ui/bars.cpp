/*
 * Draws the three text rows inside the header box: a title on row 1, a failure reason on row 2 and
 * the keys on row 3. A screen's bar blanks all three rows and then writes its title and key
 * labels, while the view and cancel bars replace just the key row and keep the title. The byte
 * counter and the row reason are laid over a bar that is already up, so they must come after it.
 * Nothing is remembered here between calls; the columns are fixed so that the parts fit beside
 * each other.
 */
#include "ui/bars.h"

#include <initializer_list>
#include <string>

#include "ui/desktop.h"
#include "ui/window.h"

namespace korvex::ui {

namespace {

constexpr int kTitleRow = 1;
constexpr int kReasonRow = 2;
constexpr int kKeyRow = 3;
// Written from column 1, it ends at column 78 and leaves the frame on both sides untouched.
constexpr const char* kBlankRow =
    "                                                                              ";  // 78

// A label with the key character that is shown inverted.
struct KeyLabel {
    // Both columns are screen columns, so moving a label means moving its mark too: "F10-Exit" at
    // 67 has its x five characters on, at 72.
    const char* text;
    int col;
    int markCol;       // -1: nothing marked
    const char* mark;  // the marked character as a text of its own
};

// The mark goes on after the label because it overwrites one character of it in inverted colours.
void showLabels(Desktop& d, int row, std::initializer_list<KeyLabel> labels) {
    for (const KeyLabel& label : labels) {
        writeScreen(d, label.col, row, LIGHTGRAY, BLACK, label.text);
        if (label.markCol >= 0) writeScreen(d, label.markCol, row, BLACK, LIGHTGRAY, label.mark);
    }
}

const KeyLabel kEscExit{"ESC-Exit", 62, -1, nullptr};

// The common start of every screen's bar: the label and the screen title.
void showTitle(Desktop& d, const char* title) {
    clearBars(d);
    writeScreen(d, 2, kTitleRow, WHITE, BLACK, "KORVEX:");
    writeScreen(d, 20, kTitleRow, WHITE, BLACK, title);
}

// A kind outside the list writes nothing, which leaves the title without a destination.
void showDestination(Desktop& d, const char* const* kinds, int count, int kind) {
    if (kind >= 0 && kind < count) writeScreen(d, 36, kTitleRow, WHITE, BLACK, kinds[kind]);
}

void clearKeyRow(Desktop& d) {
    writeScreen(d, 1, kKeyRow, LIGHTGRAY, BLACK, kBlankRow);
}

}  // namespace

void clearBars(Desktop& d) {
    for (int row = 1; row <= 3; ++row) writeScreen(d, 1, row, LIGHTGRAY, BLACK, kBlankRow);
}

// Does not use showTitle: the key labels stand on the title row here, starting at column 12, where
// a screen title would collide with them.
void showMainBar(Desktop& d) {
    clearBars(d);
    writeScreen(d, 2, kTitleRow, WHITE, BLACK, "KORVEX:");
    showLabels(d, kTitleRow,
               {{"F1-Send", 12, 15, "S"},
                {"F2-Recv", 22, 25, "R"},
                {"F3-CopyDisp", 32, 35, "C"},
                {"F4-Print", 46, 49, "P"},
                {"F5-Util", 57, 60, "U"},
                {"F10-Exit", 67, 72, "x"}});
}

void showSetupBar(Desktop& d) {
    showTitle(d, "System Setup");
    showLabels(d, kKeyRow, {kEscExit});
}

void showSendBar(Desktop& d) {
    showTitle(d, "Send Files to ZQ-47");
    showLabels(d, kKeyRow, {{"F1-Xmit", 2, 5, "X"}, {"F2-Select", 15, 18, "S"}, kEscExit});
}

void showImportBar(Desktop& d) {
    showTitle(d, "Import ASCII Data File");
    showLabels(d, kKeyRow, {kEscExit});
}

void showCommentBar(Desktop& d) {
    showTitle(d, "Modify File Comment");
    showLabels(d, kKeyRow, {{"F1-Modify Comment", 2, 5, "M"}, kEscExit});
}

void showPrintBar(Desktop& d) {
    showTitle(d, "Print Data Files");
    showLabels(d, kKeyRow,
               {{"F1-Print", 2, 5, "P"},
                {"F2-Select", 15, 18, "S"},
                {"F3-All+", 30, 36, "+"},
                {"F4-All-", 42, 48, "-"},
                kEscExit});
}

void showReceiveBar(Desktop& d, int kind) {
    static const char* const kKinds[] = {"a Grouped File", "the Printer", "a BACKUP File"};
    showTitle(d, "Receive Data to");
    showDestination(d, kKinds, 3, kind);
    showLabels(d, kKeyRow, {kEscExit});
}

void showCopyDisplayBar(Desktop& d, int kind) {
    static const char* const kKinds[] = {"Printer (small)", "Printer (large)", "TIFF file",
                                         "EPS file"};
    showTitle(d, "Copy Display to");
    showDestination(d, kKinds, 4, kind);
    showLabels(d, kKeyRow, {{"F1-Copy Display", 2, 5, "C"}, kEscExit});
}

// Keeps the title and reason rows, so the screen underneath stays named while its results are
// viewed.
void showViewKeysBar(Desktop& d) {
    clearKeyRow(d);
    // The codes 1E and 1F are the up and down arrow characters of the PC character set.
    writeScreen(d, 2, kKeyRow, LIGHTGRAY, BLACK,
                "Use the \x1E, \x1F, PageUp, PageDn, Home and End keys to view results.    "
                "ESC-Exit");
}

void showCancelBar(Desktop& d) {
    clearKeyRow(d);
    writeScreen(d, 10, kKeyRow, LIGHTGRAY, BLACK, "Press the ESCAPE key to cancel the operation.");
}

namespace {

// "43000 bytes" is the longest figure: no file holds more.
constexpr size_t kFigureWidth = 12;

// The last column of the figure: the cancel bar's text ends at column 54,
// the receive bar's ESC-Exit starts at column 62.
int figureEnd(TransferBar bar) {
    // On the receive bar the figure ends at 60, which leaves column 61 blank before ESC-Exit.
    return bar == TransferBar::Cancel ? 77 : 60;
}

}  // namespace

// Writes over the current key row without blanking it, so bar must name the bar that is showing.
// "500 bytes" has 9 characters and gets 3 blanks in front; on the cancel bar it then fills columns
// 66 to 77.
void showMovedBytes(Desktop& d, TransferBar bar, uint32_t bytes) {
    std::string text = std::to_string(bytes) + " bytes";
    // Padded on the left, so that a shorter figure covers a longer one.
    if (text.size() < kFigureWidth) text.insert(0, kFigureWidth - text.size(), ' ');
    writeScreen(d, figureEnd(bar) - static_cast<int>(text.size()) + 1, kKeyRow, LIGHTGRAY, BLACK,
                text.c_str());
}

// Starts from the same column as a padded figure, 66 or 49, so it blanks the full width whatever
// number was shown last.
void clearMovedBytes(Desktop& d, TransferBar bar) {
    writeScreen(d, figureEnd(bar) - static_cast<int>(kFigureWidth) + 1, kKeyRow, LIGHTGRAY, BLACK,
                std::string(kFigureWidth, ' ').c_str());
}

// The name is read up to 8 characters, a zero or a blank, so a blank-padded name works: "DATA    "
// with "disk full" gives "DATA: disk full". A null name is allowed only with an empty reason,
// which returns before the name is read.
void showRowReason(Desktop& d, const char* name, const std::string& reason) {
    // Blanked first, or the tail of a longer earlier reason would stay behind a shorter one.
    writeScreen(d, 1, kReasonRow, LIGHTGRAY, BLACK, kBlankRow);
    if (reason.empty()) return;
    std::string line;
    for (int i = 0; i < 8 && name[i] != 0 && name[i] != ' '; ++i) line += name[i];
    line += line.empty() ? reason : ": " + reason;
    // Columns 2 to 77: a blank column stays on each side inside the frame.
    constexpr size_t kRoom = 76;
    if (line.size() > kRoom) line.resize(kRoom);
    writeScreen(d, 2, kReasonRow, LIGHTGRAY, BLACK, line.c_str());
}

}  // namespace korvex::ui
