// Status boxes: drawn in InfoBoxWindow (WHITE on BLUE), shown on the terminal
// at once and left on the screen without waiting or beeping. The caller hides InfoBoxWindow when
// the work is done.
#pragma once

namespace korvex::ui {

class Desktop;

void ReadyForDataBox(Desktop& d);  // at (20, 14)
void SearchingBox(Desktop& d);     // at (20, 10)
void ReceivingBox(Desktop& d);     // at (20, 14)

}  // namespace korvex::ui
