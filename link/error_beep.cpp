/*
 * Rings the terminal bell between stopping and restarting the link timer.
 */
#include "link/line_driver.h"
#include "platform/terminal_backend.h"

namespace korvex::link {

void ErrorBeep() {
    stopLinkTimer();
    platform::terminal().bell();
    startLinkTimer();
}

}  // namespace korvex::link
