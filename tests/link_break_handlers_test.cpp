// Ctrl-C and Ctrl-Break (the terminal's interrupt and quit signals) do nothing
// between BreakSignals::ignore and restore, and what was there before comes back.

#include <gtest/gtest.h>
#include <signal.h>

#include "link/line_driver.h"

namespace korvex::link {
namespace {

volatile sig_atomic_t g_interrupts = 0;
void countInterrupt(int) {
    g_interrupts = g_interrupts + 1;
}

TEST(BreakHandlers, BreakSignalsAreIgnoredUntilRestored) {
    struct sigaction counting {};
    counting.sa_handler = countInterrupt;
    sigemptyset(&counting.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGINT, &counting, &before), 0);

    BreakSignals breaks;
    breaks.ignore();
    breaks.ignore();  // a second call must not record the ignoring as "before"
    raise(SIGINT);
    raise(SIGQUIT);
    EXPECT_EQ(g_interrupts, 0);

    breaks.restore();
    raise(SIGINT);
    EXPECT_EQ(g_interrupts, 1);
    struct sigaction quit {};
    sigaction(SIGQUIT, nullptr, &quit);
    EXPECT_EQ(quit.sa_handler, SIG_DFL);

    sigaction(SIGINT, &before, nullptr);
}

// A run that ends without its shut-down (an early return, an exception)
// still gives the signals back: the object's end restores them.
TEST(BreakHandlers, TheEndOfTheObjectRestoresTheSignals) {
    struct sigaction counting {};
    counting.sa_handler = countInterrupt;
    sigemptyset(&counting.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGINT, &counting, &before), 0);
    g_interrupts = 0;
    {
        BreakSignals breaks;
        breaks.ignore();
        raise(SIGINT);
        EXPECT_EQ(g_interrupts, 0);
    }
    raise(SIGINT);
    EXPECT_EQ(g_interrupts, 1);

    sigaction(SIGINT, &before, nullptr);
}

}  // namespace
}  // namespace korvex::link
