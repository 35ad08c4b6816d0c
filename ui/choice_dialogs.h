// The choice dialogs: a heading and three or four options in ChoiceBoxWindow.
// A letter chooses its option at once; Up and Down move the highlight (wrapping
// round) and Enter takes the highlighted option; Esc has a fixed result. Each
// dialog highlights first the option chosen last, which its caller keeps.
#pragma once

#include "types/conflict_choice.h"
#include "types/name_check.h"

namespace korvex::ui {

class Desktop;

// FileExistsDialog and BadFilenameDialog answer with the store's own choice
// (types/conflict_choice.h): OVERWRITE, RENAME, SKIP, EXIT.
using varfile::ConflictChoice;

enum class ImportKindChoice { List, Vector, Matrix, Exit };
enum class PrtScrnChoice { Tiff, Eps, Skip };
// Back: Esc, which has no option of its own (the screen steps back).
enum class NumberKindChoice { Real, Complex, Exit, Back };

// The option each dialog highlights when it opens: the one chosen last. The
// program keeps one of these for the whole run (app::runProgram) and hands it
// to every screen that asks, which hands each dialog its field, so an answer
// is offered first on the next visit and by the other screens' dialogs too.
struct RememberedChoices {
    ConflictChoice fileExists = ConflictChoice::Overwrite;
    ConflictChoice badFilename = ConflictChoice::Rename;
    ImportKindChoice importKind = ImportKindChoice::List;
    PrtScrnChoice prtScrnSave = PrtScrnChoice::Tiff;
    NumberKindChoice importNumberKind = NumberKindChoice::Real;
};

// Esc: Skip. Beeps first.
ConflictChoice FileExistsDialog(Desktop& d, const char* fileName, ConflictChoice& remembered);

// Esc: Exit.
ImportKindChoice ImportKindDialog(Desktop& d, ImportKindChoice& remembered);

// Esc: Skip.
PrtScrnChoice PrtScrnSaveDialog(Desktop& d, PrtScrnChoice& remembered);

// Esc: Back (and Exit is remembered then).
NumberKindChoice ImportNumberKindDialog(Desktop& d, NumberKindChoice& remembered);

// Reasons of BadFilenameDialog, as the name check reports them.
namespace bad_name = varfile::name_check;

// RENAME, SKIP or EXIT; Esc: Skip. Beeps first.
ConflictChoice BadFilenameDialog(Desktop& d, int reason, const char* name,
                                 ConflictChoice& remembered);

}  // namespace korvex::ui
