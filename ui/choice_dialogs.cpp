/*
 * Runs the option dialogs that share ChoiceBoxWindow. Each one calls beginChoiceBox, writes its
 * heading and passes its option list to runChoiceBox, which draws the options, shows the box,
 * handles the keys and stores the result in that dialog's remembered choice. The order matters,
 * because beginChoiceBox clears the box and would wipe a heading written earlier. When the window
 * does not exist, a dialog returns its Esc result or, for the PrtScrn and file dialogs, skip, and
 * leaves the remembered choice alone.
 */
#include "ui/choice_dialogs.h"

#include <initializer_list>
#include <string>

#include "platform/terminal/error_beep.h"
#include "platform/terminal/keyboard.h"
#include "ui/box_drawing.h"
#include "ui/box_windows.h"

namespace korvex::ui {

int16_t FileExistsChoice = 0;
int16_t ImportKindChoice = 0;
int16_t PrtScrnSaveChoice = 0;
int16_t ImportNumberKindChoice = 0;
// Starts as 1 because this dialog has no option with result 0; 1 is RENAME, its first option.
int16_t BadFilenameChoice = 1;

// Must set the same values as the definitions above.
void resetRememberedChoices() {
    FileExistsChoice = 0;
    ImportKindChoice = 0;
    PrtScrnSaveChoice = 0;
    ImportNumberKindChoice = 0;
    BadFilenameChoice = 1;
}

namespace {

constexpr int16_t kOptionCol = 4;

struct ChoiceOption {
    int16_t row;
    int16_t markIndex;  // the option's letter, as an index into text
    const char* text;
    // Has to be 0 or more, since runChoiceBox uses a negative value to mean that nothing is chosen
    // yet.
    int16_t result;
};

// Gives the letter in upper case, the form readBoxScreenKey returns, so that the two can be
// compared directly. For " Convert to a LIST file." with markIndex 14 this is L.
uint16_t optionLetter(const ChoiceOption& option) {
    uint8_t ch = static_cast<uint8_t>(option.text[option.markIndex]);
    return (ch >= 'a' && ch <= 'z') ? static_cast<uint16_t>(ch - 32) : ch;
}

// A highlighted option is inverted as a whole, so its letter is not marked separately. Otherwise
// the plain text is written first and the inverted letter over it; the other order would lose the
// mark.
void writeOption(const ChoiceOption& option, bool highlighted) {
    if (highlighted) {
        writeBoxText(ChoiceBoxWindow, kOptionCol, option.row, BLACK, LIGHTGRAY, option.text);
        return;
    }
    writeBoxText(ChoiceBoxWindow, kOptionCol, option.row, LIGHTGRAY, BLACK, option.text);
    writeChar(ChoiceBoxWindow, static_cast<int16_t>(kOptionCol + option.markIndex), option.row,
              BLACK, LIGHTGRAY, static_cast<uint8_t>(option.text[option.markIndex]));
}

// Clears the box (after the beep when asked for); the caller writes the
// heading next.
bool beginChoiceBox(bool beep) {
    if (ChoiceBoxWindow == nullptr) return false;
    if (beep) platform::ErrorBeep();
    // The box may still be shown from an earlier dialog; it is taken down before its contents
    // change.
    if (ChoiceBoxWindow->level != 0) hideWindow(ChoiceBoxWindow);
    clearBox(ChoiceBoxWindow, WHITE, BLACK);
    return true;
}

// Writes the options with the remembered one highlighted, shows the box and
// runs its keys. Returns the result; remembered receives it.
int16_t runChoiceBox(std::initializer_list<ChoiceOption> list, int16_t escResult,
                     int16_t& remembered) {
    // The list's array lives until the dialog's call to runChoiceBox is finished, so this pointer
    // stays valid through the key loop.
    const ChoiceOption* options = list.begin();
    const int count = static_cast<int>(list.size());
    int highlighted = 0;
    for (int i = 0; i < count; ++i) {
        // When no option has the remembered result, the first one stays highlighted.
        if (options[i].result == remembered) highlighted = i;
    }
    for (int i = 0; i < count; ++i) writeOption(options[i], false);
    writeOption(options[highlighted], true);
    presentBox(ChoiceBoxWindow, 20, 14);

    int16_t result = -1;
    while (result < 0) {
        uint16_t key = readBoxScreenKey();
        if (key == platform::screen_keys::kEnter) {
            result = options[highlighted].result;
        } else if (key == platform::screen_keys::kEsc) {
            result = escResult;
        } else if (key == platform::keys::kUp || key == platform::keys::kDown) {
            writeOption(options[highlighted], false);
            // Moving up is a step of count - 1, which avoids a negative remainder: with four
            // options, up from 0 gives (0 + 3) % 4 = 3.
            int step = key == platform::keys::kUp ? count - 1 : 1;
            highlighted = (highlighted + step) % count;
            writeOption(options[highlighted], true);
        } else {
            for (int i = 0; i < count; ++i) {
                // A letter without an option leaves result at -1, and the loop waits for another
                // key.
                if (key == optionLetter(options[i])) result = options[i].result;
            }
        }
    }
    hideWindow(ChoiceBoxWindow);
    // An Esc result is remembered too, so after Esc in FileExistsDialog the SKIP option (2) is
    // highlighted the next time.
    remembered = result;
    return result;
}

}  // namespace

int16_t FileExistsDialog(const char* fileName) {
    if (!beginChoiceBox(true)) return file_choice::kSkip;
    // Interior row 0 is outer row 1, directly above the first option, which writeBoxText places on
    // outer row 2.
    printBoxText(ChoiceBoxWindow, 1, 0, WHITE, BLACK, "File  %s  already exists.",
                 fileName != nullptr ? fileName : "");
    return runChoiceBox({{2, 1, " OVERWRITE the existing file. ", 0},
                         {3, 1, " RENAME the file.             ", 1},
                         {4, 1, " SKIP, discard the data.      ", 2},
                         {5, 1, " EXIT, quit saving files.     ", 3}},
                        2, FileExistsChoice);
}

int16_t ImportKindDialog() {
    if (!beginChoiceBox(false)) return 3;
    writeBoxText(ChoiceBoxWindow, 2, 1, WHITE, BLACK, "Import an ASCII Delimited text file");
    return runChoiceBox({{2, 14, " Convert to a LIST file.         ", 0},
                         {3, 14, " Convert to a VECTOR file.       ", 1},
                         {4, 14, " Convert to a MATRIX file.       ", 2},
                         {5, 1, " EXIT, cancel Import.            ", 3}},
                        3, ImportKindChoice);
}

int16_t PrtScrnSaveDialog() {
    if (!beginChoiceBox(false)) return 2;
    writeBoxText(ChoiceBoxWindow, 4, 1, WHITE, BLACK, "Save the PrtScrn data to:");
    return runChoiceBox({{3, 3, " A TIFF File.                ", 0},
                         {4, 4, " An EPS File.                ", 1},
                         {5, 1, " SKIP, discard the data.     ", 2}},
                        2, PrtScrnSaveChoice);
}

// Leaving without a choice has two values: EXIT gives 2, while Esc or a missing window gives 3.
int16_t ImportNumberKindDialog() {
    if (!beginChoiceBox(false)) return 3;
    writeBoxText(ChoiceBoxWindow, 4, 1, WHITE, BLACK, "The Import data is stored as");
    int16_t result = runChoiceBox({{3, 1, " REAL Numbers.                   ", 0},
                                   {4, 1, " COMPLEX Numbers.                ", 1},
                                   {5, 1, " EXIT, cancel Import.            ", 2}},
                                  3, ImportNumberKindChoice);
    // Esc has no option of its own: EXIT is offered first the next time.
    if (result == 3) ImportNumberKindChoice = 2;
    return result;
}

int16_t BadFilenameDialog(int16_t reason, const char* name) {
    if (!beginChoiceBox(true)) return file_choice::kSkip;
    const char* shown = name != nullptr ? name : "";
    // A reason without a text leaves the heading out, but the options are still offered.
    if (const varfile::BadNameText* text = varfile::badNameText(reason)) {
        printBoxText(ChoiceBoxWindow, 1, 0, WHITE, BLACK, "%s%s%s", text->before, shown,
                     text->after);
        writeBoxText(ChoiceBoxWindow, 3, 2, WHITE, BLACK, text->secondLine);
    }
    // The results start at 1 so that they keep their file_choice meaning; overwriting is not
    // offered for a bad name.
    return runChoiceBox({{3, 1, " RENAME the file.             ", 1},
                         {4, 1, " SKIP, discard the data.      ", 2},
                         {5, 1, " EXIT, quit saving files.     ", 3}},
                        2, BadFilenameChoice);
}

}  // namespace korvex::ui
