// A window memory for tests: it takes from the heap as the program's does,
// and makes the window created next on the desktop fail for lack of memory,
// its record (createWindow gives -1) or its cells (-2). It stands in for the
// heap's on that desktop once a test first asks for a failure, and stays in
// place for the desktop's life: with nothing pending it only passes the calls
// on.
//
//   faults::failNextWindowAllocation(desktop(), faults::WindowAllocation::Cells);
//   EXPECT_EQ(ui::createWindow(desktop(), w, 4, 3), -2);
#pragma once

#include "ui/desktop.h"
#include "ui/window.h"

namespace korvex::faults {

enum class WindowAllocation { Record, Cells };

void failNextWindowAllocation(ui::Desktop& desktop, WindowAllocation what);

}  // namespace korvex::faults
