// Ctrl-C and Ctrl-Break made harmless: the terminal's interrupt and quit
// signals are ignored for the run and the previous dispositions put back at
// the end.

#include <signal.h>

#include "link/line_driver.h"

namespace korvex::link {

void BreakSignals::ignore() {
    if (ignoring_) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &previousInterrupt_);
    sigaction(SIGQUIT, &ignore, &previousQuit_);
    ignoring_ = true;
}

void BreakSignals::restore() {
    if (!ignoring_) return;
    sigaction(SIGQUIT, &previousQuit_, nullptr);
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    ignoring_ = false;
}

}  // namespace korvex::link
