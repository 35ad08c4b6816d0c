/*
 * Raises real signals and checks what the process-wide handlers do: termination sets a flag and
 * wakes a descriptor, keyboard signals do nothing, and removal restores earlier handlers. Handlers
 * and flag outlive a single test, so the fixture clears them around each. The crash case raises
 * its signal in a forked child on a pseudo-terminal, and the parent then inspects what was left
 * there.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/terminal/signals.h"

namespace korvex::platform {
namespace {

// The zero timeout makes this a look, not a wait.
bool readable(int fd) {
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

class SignalsTest : public ::testing::Test {
  protected:
    void SetUp() override { resetTermination(); }
    void TearDown() override {
        removeSignalHandlers();
        resetTermination();
    }
};

TEST_F(SignalsTest, TerminationSignalsSetTheFlagAndWakeTheWaitingTerminal) {
    installSignalHandlers();
    ASSERT_GE(terminationWakeFd(), 0);
    for (int sig : {SIGTERM, SIGHUP}) {
        // Without this, the flag left by SIGTERM would satisfy the SIGHUP round.
        resetTermination();
        EXPECT_FALSE(terminationRequested());
        EXPECT_FALSE(readable(terminationWakeFd()));
        raise(sig);
        EXPECT_TRUE(terminationRequested()) << sig;
        EXPECT_TRUE(readable(terminationWakeFd())) << sig;
    }
    resetTermination();
    EXPECT_FALSE(readable(terminationWakeFd()));
    removeSignalHandlers();
    EXPECT_EQ(terminationWakeFd(), -1);
}

TEST_F(SignalsTest, InterruptQuitAndStopDoNothing) {
    installSignalHandlers();
    raise(SIGINT);
    raise(SIGQUIT);
    raise(SIGTSTP);
    // By default these signals would end or stop the process, so getting here is already part of
    // the check.
    EXPECT_FALSE(terminationRequested());
}

void customHandler(int) {}

TEST_F(SignalsTest, RemovePutsBackWhatWasThere) {
    struct sigaction mine = {};
    mine.sa_handler = customHandler;
    sigemptyset(&mine.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGTERM, &mine, &before), 0);

    installSignalHandlers();
    struct sigaction now = {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, customHandler);
    removeSignalHandlers();
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, customHandler);

    // Removal brought back customHandler, which the test had set itself; the action from before
    // the test is restored here.
    sigaction(SIGTERM, &before, nullptr);
}

// A crash while the terminal is taken: the line settings come back, the
// reset sequences are written, and the process still dies of its signal.
TEST_F(SignalsTest, CrashGivesTheTerminalBackAndDiesOfTheSameSignal) {
    // The fast style only forks, so the child uses this same pseudo-terminal. A re-run in a new
    // process would open another, and the checks below would see one that was never made raw.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int sig : {SIGSEGV, SIGABRT}) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        termios cooked = {};
        ASSERT_EQ(tcgetattr(slave, &cooked), 0);
        ASSERT_TRUE(cooked.c_lflag & ICANON);

        // The modes are remembered before the switch to raw; afterwards, raw ones would be
        // restored.
        EXPECT_EXIT(
            {
                dup2(slave, STDIN_FILENO);
                dup2(slave, STDOUT_FILENO);
                installSignalHandlers();
                rememberTerminalModes();
                termios raw = cooked;
                cfmakeraw(&raw);
                tcsetattr(STDIN_FILENO, TCSANOW, &raw);
                raise(sig);
            },
            ::testing::KilledBySignal(sig), "");

        termios after = {};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        EXPECT_TRUE(after.c_lflag & ICANON) << sig;
        EXPECT_TRUE(after.c_lflag & ECHO) << sig;
        // The slave is still open here, so a blocking read would hang once the output is drained;
        // this way it fails and ends the loop.
        fcntl(master, F_SETFL, O_NONBLOCK);
        std::string output;
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(master, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<size_t>(n));
        EXPECT_NE(output.find("\033[?25h"), std::string::npos) << sig;
        EXPECT_NE(output.find("\033[?1049l"), std::string::npos) << sig;
        close(slave);
        close(master);
    }
}

}  // namespace
}  // namespace korvex::platform
