/*
 * Runs the dialogs that ask the user to pick one of a few options, all in the same window. Each
 * dialog clears the box with beginChoiceBox, writes its own heading and hands its options to
 * runChoiceBox, which draws them, shows the box and loops over keys until there is a result. The
 * caller's remembered value picks the first highlight and takes the answer back. As the window is
 * shared, one dialog must finish before the next begins.
 */
#include "ui/choice_dialogs.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/terminal/error_beep.h"
#include "platform/terminal/keyboard.h"
#include "ui/box_drawing.h"
#include "ui/box_windows.h"
#include "ui/desktop.h"

namespace korvex::ui {

namespace {

constexpr int kOptionCol = 4;

// One line of a dialog and the answer it stands for. The row counts from the window's outer
// corner, so in this 7-row box rows 1 to 5 can be used.
template <typename Result>
struct ChoiceOption {
    int row;
    // Serves both as the letter to invert and as the key to press: in " Convert to a LIST file."
    // index 14 is the L. A change to the text must keep it in step.
    int markIndex;  // the option's letter, as an index into text
    const char* text;
    Result result;
};

// readBoxScreenKey gives letters in upper case, so the option's letter is raised too before the
// two are compared.
template <typename Result>
uint16_t optionLetter(const ChoiceOption<Result>& option) {
    uint8_t ch = static_cast<uint8_t>(option.text[option.markIndex]);
    return (ch >= 'a' && ch <= 'z') ? static_cast<uint16_t>(ch - 32) : ch;
}

// Each call repaints the whole option, so the same function sets and removes the highlight. A
// highlighted option is inverted as a whole and shows no separate letter mark.
template <typename Result>
void writeOption(Desktop& d, const ChoiceOption<Result>& option, bool highlighted) {
    if (highlighted) {
        writeBoxText(d.ChoiceBoxWindow, kOptionCol, option.row, BLACK, LIGHTGRAY, option.text);
        return;
    }
    writeBoxText(d.ChoiceBoxWindow, kOptionCol, option.row, LIGHTGRAY, BLACK, option.text);
    writeChar(d.ChoiceBoxWindow, kOptionCol + option.markIndex, option.row, BLACK, LIGHTGRAY,
              static_cast<uint8_t>(option.text[option.markIndex]));
}

// Clears the box (after the beep when asked for); the caller writes the
// heading next.
bool beginChoiceBox(Desktop& d, bool beep) {
    // Without the window the dialog cannot ask; each caller then returns the same result as for
    // Esc and leaves remembered as it was.
    if (d.ChoiceBoxWindow == nullptr) return false;
    if (beep) platform::ErrorBeep();
    // Taken down before its contents are replaced; presentBox shows it again once heading and
    // options are written.
    if (d.ChoiceBoxWindow->level != 0) hideWindow(d.ChoiceBoxWindow);
    clearBox(d.ChoiceBoxWindow, WHITE, BLACK);
    return true;
}

// Writes the options with the remembered one highlighted, shows the box and
// runs its keys. Returns the result; remembered receives it.
template <typename Result>
Result runChoiceBox(Desktop& d, std::initializer_list<ChoiceOption<Result>> list, Result escResult,
                    Result& remembered) {
    const ChoiceOption<Result>* options = list.begin();
    const int count = static_cast<int>(list.size());
    // Stays at the first option when remembered matches none of the list, as when a dialog without
    // OVERWRITE is handed that choice.
    int highlighted = 0;
    for (int i = 0; i < count; ++i) {
        if (options[i].result == remembered) highlighted = i;
    }
    for (int i = 0; i < count; ++i) writeOption(d, options[i], false);
    writeOption(d, options[highlighted], true);
    // The box is 40 columns wide, so column 20 centres it on an 80-column screen.
    presentBox(d.ChoiceBoxWindow, 20, 14);

    std::optional<Result> result;
    // A key that matches nothing leaves result empty, and the loop waits for another.
    while (!result) {
        uint16_t key = readBoxScreenKey();
        if (key == platform::screen_keys::kEnter) {
            result = options[highlighted].result;
        } else if (key == platform::screen_keys::kEsc) {
            result = escResult;
        } else if (key == platform::keys::kUp || key == platform::keys::kDown) {
            writeOption(d, options[highlighted], false);
            // Up is a step of count - 1 so that the remainder never sees a negative number: with 4
            // options, going up from 0 gives (0 + 3) % 4 = 3, the last one.
            int step = key == platform::keys::kUp ? count - 1 : 1;
            highlighted = (highlighted + step) % count;
            writeOption(d, options[highlighted], true);
        } else {
            // The letters within one dialog must differ, since a later match would replace an
            // earlier one.
            for (int i = 0; i < count; ++i) {
                if (key == optionLetter(options[i])) result = options[i].result;
            }
        }
    }
    hideWindow(d.ChoiceBoxWindow);
    // Esc is remembered as well: after Esc in FileExistsDialog, SKIP is highlighted the next time.
    remembered = *result;
    return *result;
}

}  // namespace

ConflictChoice FileExistsDialog(Desktop& d, const char* fileName, ConflictChoice& remembered) {
    if (!beginChoiceBox(d, true)) return ConflictChoice::Skip;
    // Interior row 0 is outer row 1, just above the first option on row 2.
    printBoxText(d.ChoiceBoxWindow, 1, 0, WHITE, BLACK, "File  %s  already exists.",
                 fileName != nullptr ? fileName : "");
    return runChoiceBox<ConflictChoice>(
        d,
        {{2, 1, " OVERWRITE the existing file. ", ConflictChoice::Overwrite},
         {3, 1, " RENAME the file.             ", ConflictChoice::Rename},
         {4, 1, " SKIP, discard the data.      ", ConflictChoice::Skip},
         {5, 1, " EXIT, quit saving files.     ", ConflictChoice::Exit}},
        ConflictChoice::Skip, remembered);
}

ImportKindChoice ImportKindDialog(Desktop& d, ImportKindChoice& remembered) {
    if (!beginChoiceBox(d, false)) return ImportKindChoice::Exit;
    writeBoxText(d.ChoiceBoxWindow, 2, 1, WHITE, BLACK, "Import an ASCII Delimited text file");
    return runChoiceBox<ImportKindChoice>(
        d,
        {{2, 14, " Convert to a LIST file.         ", ImportKindChoice::List},
         {3, 14, " Convert to a VECTOR file.       ", ImportKindChoice::Vector},
         {4, 14, " Convert to a MATRIX file.       ", ImportKindChoice::Matrix},
         {5, 1, " EXIT, cancel Import.            ", ImportKindChoice::Exit}},
        ImportKindChoice::Exit, remembered);
}

PrtScrnChoice PrtScrnSaveDialog(Desktop& d, PrtScrnChoice& remembered) {
    if (!beginChoiceBox(d, false)) return PrtScrnChoice::Skip;
    writeBoxText(d.ChoiceBoxWindow, 4, 1, WHITE, BLACK, "Save the PrtScrn data to:");
    return runChoiceBox<PrtScrnChoice>(
        d,
        {{3, 3, " A TIFF File.                ", PrtScrnChoice::Tiff},
         {4, 4, " An EPS File.                ", PrtScrnChoice::Eps},
         {5, 1, " SKIP, discard the data.     ", PrtScrnChoice::Skip}},
        PrtScrnChoice::Skip, remembered);
}

NumberKindChoice ImportNumberKindDialog(Desktop& d, NumberKindChoice& remembered) {
    if (!beginChoiceBox(d, false)) return NumberKindChoice::Back;
    writeBoxText(d.ChoiceBoxWindow, 4, 1, WHITE, BLACK, "The Import data is stored as");
    const NumberKindChoice result = runChoiceBox<NumberKindChoice>(
        d,
        {{3, 1, " REAL Numbers.                   ", NumberKindChoice::Real},
         {4, 1, " COMPLEX Numbers.                ", NumberKindChoice::Complex},
         {5, 1, " EXIT, cancel Import.            ", NumberKindChoice::Exit}},
        NumberKindChoice::Back, remembered);
    // Esc has no option of its own: EXIT is offered first the next time.
    if (result == NumberKindChoice::Back) remembered = NumberKindChoice::Exit;
    return result;
}

// Has no OVERWRITE option, as the name itself has to change before anything can be saved.
ConflictChoice BadFilenameDialog(Desktop& d, int reason, const char* name,
                                 ConflictChoice& remembered) {
    if (!beginChoiceBox(d, true)) return ConflictChoice::Skip;
    const char* shown = name != nullptr ? name : "";
    // A reason without a text leaves the box without a heading, but the options are still offered.
    if (const varfile::BadNameText* text = varfile::badNameText(static_cast<int16_t>(reason))) {
        // The name is passed as an argument, not as part of the format, so a percent sign in it is
        // printed as it stands.
        printBoxText(d.ChoiceBoxWindow, 1, 0, WHITE, BLACK, "%s%s%s", text->before, shown,
                     text->after);
        writeBoxText(d.ChoiceBoxWindow, 3, 2, WHITE, BLACK, text->secondLine);
    }
    return runChoiceBox<ConflictChoice>(
        d,
        {{3, 1, " RENAME the file.             ", ConflictChoice::Rename},
         {4, 1, " SKIP, discard the data.      ", ConflictChoice::Skip},
         {5, 1, " EXIT, quit saving files.     ", ConflictChoice::Exit}},
        ConflictChoice::Skip, remembered);
}

}  // namespace korvex::ui
