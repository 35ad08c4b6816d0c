// Asks for the number of rows, then of columns, of a matrix to import, each
// 1 to 255, in a three-digit field that fills from the right. Like the other
// text fields it keeps keys typed ahead and takes the digits of a paste.
#pragma once

#include <cstdint>

namespace korvex::ui {

class Desktop;

// 0 with both values, or -1 for Esc in either step (rows and cols unchanged
// then). A value of 0 or above 255 is refused with ImportErrorBox and the
// step goes on with the field as typed.
int MatrixSizeDialog(Desktop& d, int& rows, int& cols);

}  // namespace korvex::ui
