/*
 * Shows error messages in one shared window and waits for a key. A box is composed in a fixed
 * order: beep and clear, write the lines, then awaitKey presents it, reads the key and hides it.
 * simpleBox and escapableBox do this for fixed texts and differ in whether Esc is reported; boxes
 * with variable text call the same steps themselves. Since ErrorBoxWindow is shared, clearing
 * first is what removes the previous message.
 */
#include "ui/message_boxes.h"

#include <initializer_list>
#include <string>

#include "platform/terminal/error_beep.h"
#include "platform/terminal/keyboard.h"
#include "ui/box_drawing.h"
#include "ui/box_windows.h"
#include "ui/desktop.h"

namespace korvex::ui {

namespace {

constexpr char kPressAnyKey[] = "Press any key to continue.";
constexpr char kPressEsc[] = "Press the ESC key to cancel or";

// Positions count from the window's outer corner, border included, as writeBoxText takes them.
// printBoxText counts from the interior, so its (2, 0) is (3, 1) here.
struct BoxLine {
    int col;
    int row;
    const char* text;
};

void beginErrorBox(Desktop& d) {
    platform::ErrorBeep();
    clearBox(d.ErrorBoxWindow, WHITE, d.colours.RED);
}

void writeLines(Desktop& d, std::initializer_list<BoxLine> lines) {
    for (const BoxLine& line : lines) {
        writeBoxText(d.ErrorBoxWindow, line.col, line.row, WHITE, d.colours.RED, line.text);
    }
}

// Shows the box, waits for a key and takes the box down: -1 for Esc, else 0.
int awaitKey(Desktop& d) {
    // Presented only now, when the text is complete, so the lines must be written before this
    // call.
    presentBox(d.ErrorBoxWindow, 20, 14);
    uint8_t scan = 0;
    uint8_t ch = 0;
    readBoxKey(scan, ch);
    // Taken down before the result is returned, so the caller goes on with the box already off the
    // screen.
    hideWindow(d.ErrorBoxWindow);
    return ch == platform::screen_keys::kEsc ? -1 : 0;
}

// The key only ends the wait; Esc is not told apart. Without a window there is no beep and no wait
// either.
int simpleBox(Desktop& d, std::initializer_list<BoxLine> lines) {
    if (d.ErrorBoxWindow == nullptr) return 0;
    beginErrorBox(d);
    writeLines(d, lines);
    awaitKey(d);
    return 0;
}

// As much of a path's end as room characters hold: "..." and the end of a
// path that is longer.
std::string pathEnd(const std::string& path, size_t room) {
    if (path.size() <= room) return path;
    // room must be at least 3 for the dots, or the subtraction wraps around. With room 8,
    // "/home/user/data" (15 characters) becomes "..." and its last 5, "/data".
    return "..." + path.substr(path.size() - (room - 3));
}

int escapableBox(Desktop& d, std::initializer_list<BoxLine> lines) {
    // No window counts as Esc: the user could not be asked, so the caller is not told to go on.
    if (d.ErrorBoxWindow == nullptr) return -1;
    beginErrorBox(d);
    writeLines(d, lines);
    return awaitKey(d);
}

}  // namespace

int NoFilesBox(Desktop& d, const std::string& directory) {
    if (d.ErrorBoxWindow == nullptr) return 0;
    beginErrorBox(d);
    writeLines(d, {{4, 1, "No files of this type were found."}, {8, 3, kPressAnyKey}});
    // Where the program looked, on the free row under the message.
    if (!directory.empty()) {
        // The cut applies to the directory alone; "in " takes columns 4 to 6 before it.
        constexpr size_t kRoom = 32;  // columns 7 to 38, after "in "
        const std::string line = "in " + pathEnd(directory, kRoom);
        writeBoxText(d.ErrorBoxWindow, 4, 2, WHITE, d.colours.RED, line.c_str());
    }
    awaitKey(d);
    return 0;
}

int PortUnavailableBox(Desktop& d, int port, const platform::PortFailure& cause) {
    if (d.ErrorBoxWindow == nullptr) return 0;
    beginErrorBox(d);
    printBoxText(d.ErrorBoxWindow, 4, 1, WHITE, d.colours.RED, "COMM PORT #%d is unavailable.",
                 port);
    // Why, when the attempt to open the port said, on the free row under
    // the message: the reason whole, after as much of the path's end as the
    // row leaves room for.
    if (cause) {
        constexpr size_t kRoom = 34;  // columns 5 to 38, up to the border
        constexpr size_t kShortestPath = 8;
        const std::string reason = cause.reason(true);
        std::string line = reason;
        // The reason has priority. The path joins it only if 8 characters are left after the ": ",
        // that is for reasons of up to 24. A reason of 20 leaves 34 - 20 - 2 = 12 for the path:
        // the dots and its last 9 characters.
        if (reason.size() + 2 + kShortestPath <= kRoom)
            line = pathEnd(cause.path, kRoom - reason.size() - 2) + ": " + reason;
        writeBoxText(d.ErrorBoxWindow, 5, 3, WHITE, d.colours.RED, line.c_str());
    }
    writeLines(d, {{6, 4, kPressAnyKey}});
    awaitKey(d);
    return 0;
}

int CableErrorBox(Desktop& d) {
    return simpleBox(d, {{2, 1, "The Interface Cable is not properly"},
                         {2, 2, "connected."},
                         {8, 4, kPressAnyKey}});
}

int PrinterNotReadyBox(Desktop& d, const char* hint) {
    if (d.ErrorBoxWindow == nullptr) return -1;
    beginErrorBox(d);
    writeLines(d, {{4, 1, "ERROR.  Printer is not ready."},
                   {4, 2, kPressEsc},
                   {4, 3, "any other key when the printer"},
                   {4, 4, "is ready."}});
    // Row 5 lies below the four fixed lines, so a hint overwrites none of them.
    if (hint != nullptr) writeBoxText(d.ErrorBoxWindow, 3, 5, WHITE, d.colours.RED, hint);
    return awaitKey(d);
}

int PrinterErrorBox(Desktop& d) {
    return escapableBox(d, {{4, 1, "PRINTER ERROR."},
                            {4, 2, kPressEsc},
                            {4, 3, "any other key to retry the"},
                            {4, 4, "operation."}});
}

int PathNotFoundBox(Desktop& d) {
    return simpleBox(d, {{4, 1, "The entered pathname doesn't exist."}, {8, 4, kPressAnyKey}});
}

int MatrixTooLargeBox(Desktop& d) {
    return escapableBox(d, {{4, 1, "ERROR.  The size of the Matrix is"},
                            {4, 2, " too large."},
                            {4, 4, kPressEsc},
                            {4, 5, "any other key to continue."}});
}

int ImportErrorBox(Desktop& d, int kind, int line) {
    if (d.ErrorBoxWindow == nullptr) return 0;
    beginErrorBox(d);
    switch (kind) {
        case import_error::kSyntax:
            writeLines(d, {{3, 1, "SYNTAX ERROR reading input file on"}});
            // Interior (2, 1) is outer (3, 2), so the line number comes directly under the
            // message.
            printBoxText(d.ErrorBoxWindow, 2, 1, WHITE, d.colours.RED, " line %d.", line);
            break;
        case import_error::kElementCount:
            writeLines(d, {{3, 1, "ERROR in the number of elements"},
                           {3, 2, " read from the input file."}});
            break;
        // Takes kElementRange and also any kind not listed above, so an unknown kind still shows a
        // message.
        default:
            writeLines(d, {{3, 1, "ERROR in the number of elements"},
                           {3, 2, "input.  Valid range is 1 to 255."}});
            break;
    }
    writeLines(d, {{4, 5, kPressAnyKey}});
    awaitKey(d);
    return 0;
}

int ImportRestNotReadBox(Desktop& d, int numbers) {
    if (d.ErrorBoxWindow == nullptr) return 0;
    beginErrorBox(d);
    // printBoxText counts from the interior: outer (3, 1).
    printBoxText(d.ErrorBoxWindow, 2, 0, WHITE, d.colours.RED, "Only the first %d numbers were",
                 numbers);
    writeLines(
        d, {{3, 2, "stored; the rest of the file was"}, {3, 3, "not read."}, {4, 5, kPressAnyKey}});
    awaitKey(d);
    return 0;
}

int CommentFileErrorBox(Desktop& d, const char* fileName) {
    // A null name is replaced by an empty text, so the box still appears, only without the name.
    return simpleBox(d, {{3, 1, "A FILE ERROR occurred updating the"},
                         {4, 2, "comment in"},
                         {20, 2, fileName != nullptr ? fileName : ""},
                         {8, 5, kPressAnyKey}});
}

}  // namespace korvex::ui
