// The choice dialogs: a heading and three or four options in ChoiceBoxWindow.
// A letter chooses its option at once; Up and Down move the highlight (wrapping
// round) and Enter takes the highlighted option; Esc has a fixed result. Each
// dialog remembers the option chosen last and highlights it the next time.
#pragma once

#include <cstdint>
#include <string>

#include "types/name_check.h"

namespace korvex::ui {

// Results of FileExistsDialog and BadFilenameDialog.
namespace file_choice {
constexpr int16_t kOverwrite = 0;
constexpr int16_t kRename = 1;
constexpr int16_t kSkip = 2;
constexpr int16_t kExit = 3;
}  // namespace file_choice

// OVERWRITE 0, RENAME 1, SKIP 2, EXIT 3; Esc 2. Beeps first.
int16_t FileExistsDialog(const char* fileName);

// LIST 0, VECTOR 1, MATRIX 2, EXIT 3; Esc 3.
int16_t ImportKindDialog();

// TIFF 0, EPS 1, SKIP 2; Esc 2.
int16_t PrtScrnSaveDialog();

// REAL 0, COMPLEX 1, EXIT 2; Esc 3 (EXIT is remembered then).
int16_t ImportNumberKindDialog();

// Reasons of BadFilenameDialog, as the name check reports them.
namespace bad_name = varfile::name_check;

// RENAME 1, SKIP 2, EXIT 3; Esc 2. Beeps first.
int16_t BadFilenameDialog(int16_t reason, const char* name);

// The remembered choices, kept for the whole run.
extern int16_t FileExistsChoice;        // starts as 0
extern int16_t ImportKindChoice;        // starts as 0
extern int16_t PrtScrnSaveChoice;       // starts as 0
extern int16_t ImportNumberKindChoice;  // starts as 0
extern int16_t BadFilenameChoice;       // starts as 1

// Puts the remembered choices back to their starting values.
void resetRememberedChoices();

}  // namespace korvex::ui
