// The catalogue's rows (catalogue.h) as the screens show them in the file
// selection list: name, Type text and comment, and the include marks kept in
// the rows themselves.
#pragma once

#include "ui/selection_list.h"

namespace korvex::varfile {

// Hands the catalogue's rows to the selection list, for a screen that is
// about to show it.
void showCatalogueRows();

}  // namespace korvex::varfile
