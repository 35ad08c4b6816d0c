// The link's state of a run put back for tests: the abort (which lives in
// platform/terminal/abort_watch.h, shared with the printer) and the keyboard
// hook. (The break handlers are the run's BreakSignals, put back when it
// ends.)

#include "link/line_driver.h"
#include "link/link_abort_watch.h"

namespace korvex::link {

void resetLineDriver() {
    detail::resetAbortState();
    removeKeyboardHook();
}

}  // namespace korvex::link
