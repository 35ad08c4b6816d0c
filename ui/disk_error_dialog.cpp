/*
 * Draws an error box from the recorded critical error and turns keys into an answer, 0 for retry
 * or 1 for cancel. The box is filled while hidden and then shown, and the key loop redraws the two
 * option rows when the choice changes. The answer variable drives both the highlight and the
 * return value, so the two must change together.
 */
#include "ui/disk_error_dialog.h"

#include "platform/files/critical_error.h"
#include "platform/terminal/error_beep.h"
#include "platform/terminal/keyboard.h"
#include "ui/box_drawing.h"
#include "ui/box_windows.h"
#include "ui/desktop.h"

namespace korvex::ui {

// The index is the low byte of the error code, so the blank entries for 13 and 14 must stay to
// keep code 15 on its own text.
const char* const kCriticalErrorTexts[16] = {
    "Write Protected Disk. ", "Unknown Disk Drive.   ", "Disk Drive not Ready. ",
    "Unknown Command.      ", "CRC Data Error.       ", "Data Length Error.    ",
    "Disk Seek Error.      ", "Unknown Medium Error. ", "Disk Sector Not Found.",
    "Printer Not Ready.    ", "Disk Write Error.     ", "Disk Read Error.      ",
    "General Disk Failure. ", "                      ", "                      ",
    "Invalid Disk Change.  ",
};

const char kUnknownCriticalErrorText[] = "Unknown Disk Error.   ";

namespace {

// Both texts are 23 characters long, so the highlight bar has the same width on either row.
constexpr char kRetry[] = " Retry the operation.  ";
constexpr char kCancel[] = " Cancel the operation. ";
constexpr int kOptionCol = 8;
constexpr int kRetryRow = 4;
constexpr int kCancelRow = 5;

// A highlighted option is RED on LIGHTGRAY throughout. A plain one has the colours swapped, with
// its key letter alone picked out. That letter is text[1], because text[0] is a space, hence the
// column kOptionCol + 1.
void writeOption(Desktop& d, int row, const char* text, bool highlighted) {
    if (highlighted) {
        writeBoxText(d.ErrorBoxWindow, kOptionCol, row, d.colours.RED, LIGHTGRAY, text);
        return;
    }
    writeBoxText(d.ErrorBoxWindow, kOptionCol, row, LIGHTGRAY, d.colours.RED, text);
    writeChar(d.ErrorBoxWindow, kOptionCol + 1, row, d.colours.RED, LIGHTGRAY,
              static_cast<uint8_t>(text[1]));
}

void writeAnswer(Desktop& d, int answer) {
    writeOption(d, kRetryRow, kRetry, answer == 0);
    writeOption(d, kCancelRow, kCancel, answer == 1);
}

}  // namespace

int16_t DiskErrorDialog(Desktop& d, int16_t reportOnly) {
    // Without the box nothing can be asked, so the answer is cancel; a retry here could repeat the
    // failure endlessly.
    if (d.ErrorBoxWindow == nullptr) return 1;
    const platform::CriticalErrorRecord& error = platform::criticalError();
    platform::ErrorBeep();
    // The box may still be on screen with another message, so it is taken down before it is
    // redrawn.
    if (d.ErrorBoxWindow->level != 0) hideWindow(d.ErrorBoxWindow);
    clearBox(d.ErrorBoxWindow, WHITE, d.colours.RED);

    if (error.deviceError < 0) {
        writeBoxText(d.ErrorBoxWindow, 4, 1, WHITE, d.colours.RED, "An Unknown ERROR occurred:");
    } else {
        // The low byte counts drives from 0 for A, so 2 gives C.
        int drive = error.deviceError & 0xFF;
        // Drive numbers past Z have no letter.
        char letter = drive < 26 ? static_cast<char>('A' + drive) : '?';
        printBoxText(d.ErrorBoxWindow, 3, 0, WHITE, d.colours.RED,
                     "A Disk ERROR Occurred on Drive %c:", letter);
    }
    unsigned code = error.errorCode & 0xFF;
    writeBoxText(d.ErrorBoxWindow, 6, 2, WHITE, d.colours.RED,
                 code < 16 ? kCriticalErrorTexts[code] : kUnknownCriticalErrorText);

    int answer;
    if (reportOnly != 0) {
        writeBoxText(d.ErrorBoxWindow, kOptionCol, kCancelRow, d.colours.RED, LIGHTGRAY, kCancel);
        answer = 1;
    } else {
        answer = 0;
        writeAnswer(d, answer);
    }
    presentBox(d.ErrorBoxWindow, 20, 14);

    for (;;) {
        uint16_t key = readBoxScreenKey();
        if (key == platform::screen_keys::kEnter) break;
        if (key == platform::screen_keys::kEsc || key == 'C') {
            answer = 1;
            break;
        }
        // With Cancel as the one option, R and the arrows are ignored and the answer stays 1.
        if (reportOnly != 0) continue;
        if (key == 'R') {
            answer = 0;
            break;
        }
        if (key == platform::keys::kUp || key == platform::keys::kDown) {
            // With two options Up and Down do the same thing: 1 - answer swaps 0 and 1.
            answer = 1 - answer;
            writeAnswer(d, answer);
        }
    }
    hideWindow(d.ErrorBoxWindow);
    return static_cast<int16_t>(answer);
}

}  // namespace korvex::ui
