// Ctrl-C and Ctrl-Break made harmless: the terminal's interrupt and quit
// signals are ignored for the run and the previous dispositions put back at
// the end.

#include <signal.h>

#include "link/line_driver.h"

namespace korvex::link {

namespace {
struct sigaction g_previousInterrupt {};
struct sigaction g_previousQuit {};
bool g_ignoring = false;
}  // namespace

void ignoreBreak() {
    if (g_ignoring) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &g_previousInterrupt);
    sigaction(SIGQUIT, &ignore, &g_previousQuit);
    g_ignoring = true;
}

void restoreBreak() {
    if (!g_ignoring) return;
    sigaction(SIGQUIT, &g_previousQuit, nullptr);
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    g_ignoring = false;
}

}  // namespace korvex::link
