#include "ui/message_boxes.h"

#include <initializer_list>
#include <string>

#include "platform/terminal/error_beep.h"
#include "platform/terminal/keyboard.h"
#include "ui/box_drawing.h"
#include "ui/box_windows.h"

namespace korvex::ui {

namespace {

constexpr char kPressAnyKey[] = "Press any key to continue.";
constexpr char kPressEsc[] = "Press the ESC key to cancel or";

struct BoxLine {
    int col;
    int row;
    const char* text;
};

void beginErrorBox() {
    platform::ErrorBeep();
    clearBox(ErrorBoxWindow, WHITE, RED);
}

void writeLines(std::initializer_list<BoxLine> lines) {
    for (const BoxLine& line : lines) {
        writeBoxText(ErrorBoxWindow, line.col, line.row, WHITE, RED, line.text);
    }
}

// Shows the box, waits for a key and takes the box down: -1 for Esc, else 0.
int awaitKey() {
    presentBox(ErrorBoxWindow, 20, 14);
    uint8_t scan = 0;
    uint8_t ch = 0;
    readBoxKey(scan, ch);
    hideWindow(ErrorBoxWindow);
    return ch == platform::screen_keys::kEsc ? -1 : 0;
}

int simpleBox(std::initializer_list<BoxLine> lines) {
    if (ErrorBoxWindow == nullptr) return 0;
    beginErrorBox();
    writeLines(lines);
    awaitKey();
    return 0;
}

// As much of a path's end as room characters hold: "..." and the end of a
// path that is longer.
std::string pathEnd(const std::string& path, size_t room) {
    if (path.size() <= room) return path;
    return "..." + path.substr(path.size() - (room - 3));
}

int escapableBox(std::initializer_list<BoxLine> lines) {
    if (ErrorBoxWindow == nullptr) return -1;
    beginErrorBox();
    writeLines(lines);
    return awaitKey();
}

}  // namespace

int NoFilesBox(const std::string& directory) {
    if (ErrorBoxWindow == nullptr) return 0;
    beginErrorBox();
    writeLines({{4, 1, "No files of this type were found."}, {8, 3, kPressAnyKey}});
    // Where the program looked, on the free row under the message.
    if (!directory.empty()) {
        constexpr size_t kRoom = 32;  // columns 7 to 38, after "in "
        const std::string line = "in " + pathEnd(directory, kRoom);
        writeBoxText(ErrorBoxWindow, 4, 2, WHITE, RED, line.c_str());
    }
    awaitKey();
    return 0;
}

int PortUnavailableBox(int port, const platform::PortFailure& cause) {
    if (ErrorBoxWindow == nullptr) return 0;
    beginErrorBox();
    printBoxText(ErrorBoxWindow, 4, 1, WHITE, RED, "COMM PORT #%d is unavailable.", port);
    // Why, when the attempt to open the port said, on the free row under
    // the message: the reason whole, after as much of the path's end as the
    // row leaves room for.
    if (cause) {
        constexpr size_t kRoom = 34;  // columns 5 to 38, up to the border
        constexpr size_t kShortestPath = 8;
        const std::string reason = cause.reason(true);
        std::string line = reason;
        if (reason.size() + 2 + kShortestPath <= kRoom)
            line = pathEnd(cause.path, kRoom - reason.size() - 2) + ": " + reason;
        writeBoxText(ErrorBoxWindow, 5, 3, WHITE, RED, line.c_str());
    }
    writeLines({{6, 4, kPressAnyKey}});
    awaitKey();
    return 0;
}

int CableErrorBox() {
    return simpleBox({{2, 1, "The Interface Cable is not properly"},
                      {2, 2, "connected."},
                      {8, 4, kPressAnyKey}});
}

int PrinterNotReadyBox(const char* hint) {
    if (ErrorBoxWindow == nullptr) return -1;
    beginErrorBox();
    writeLines({{4, 1, "ERROR.  Printer is not ready."},
                {4, 2, kPressEsc},
                {4, 3, "any other key when the printer"},
                {4, 4, "is ready."}});
    if (hint != nullptr) writeBoxText(ErrorBoxWindow, 3, 5, WHITE, RED, hint);
    return awaitKey();
}

int PrinterErrorBox() {
    return escapableBox({{4, 1, "PRINTER ERROR."},
                         {4, 2, kPressEsc},
                         {4, 3, "any other key to retry the"},
                         {4, 4, "operation."}});
}

int PathNotFoundBox() {
    return simpleBox({{4, 1, "The entered pathname doesn't exist."}, {8, 4, kPressAnyKey}});
}

int MatrixTooLargeBox() {
    return escapableBox({{4, 1, "ERROR.  The size of the Matrix is"},
                         {4, 2, " too large."},
                         {4, 4, kPressEsc},
                         {4, 5, "any other key to continue."}});
}

int ImportErrorBox(int kind, int line) {
    if (ErrorBoxWindow == nullptr) return 0;
    beginErrorBox();
    switch (kind) {
        case import_error::kSyntax:
            writeLines({{3, 1, "SYNTAX ERROR reading input file on"}});
            printBoxText(ErrorBoxWindow, 2, 1, WHITE, RED, " line %d.", line);
            break;
        case import_error::kElementCount:
            writeLines(
                {{3, 1, "ERROR in the number of elements"}, {3, 2, " read from the input file."}});
            break;
        default:
            writeLines({{3, 1, "ERROR in the number of elements"},
                        {3, 2, "input.  Valid range is 1 to 255."}});
            break;
    }
    writeLines({{4, 5, kPressAnyKey}});
    awaitKey();
    return 0;
}

int ImportRestNotReadBox(int numbers) {
    if (ErrorBoxWindow == nullptr) return 0;
    beginErrorBox();
    // printBoxText counts from the interior: outer (3, 1).
    printBoxText(ErrorBoxWindow, 2, 0, WHITE, RED, "Only the first %d numbers were", numbers);
    writeLines(
        {{3, 2, "stored; the rest of the file was"}, {3, 3, "not read."}, {4, 5, kPressAnyKey}});
    awaitKey();
    return 0;
}

int CommentFileErrorBox(const char* fileName) {
    return simpleBox({{3, 1, "A FILE ERROR occurred updating the"},
                      {4, 2, "comment in"},
                      {20, 2, fileName != nullptr ? fileName : ""},
                      {8, 5, kPressAnyKey}});
}

}  // namespace korvex::ui
