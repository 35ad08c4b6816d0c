// The Import ASCII File screen: a text file of numbers read into one real or
// complex list, vector or matrix, named after the file and stored as a group
// file in the data directory.
#pragma once

#include <cstdint>

#include "ui/choice_dialogs.h"

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// Runs the dialogs, the reading and the storing, shows the outcome in a
// one-row status list until Esc; returns 0. The dialogs offer first what
// remembered holds and leave their answers in it.
int16_t importAsciiScreen(ui::Desktop& desktop, ui::RememberedChoices& remembered);

}  // namespace korvex::screens
