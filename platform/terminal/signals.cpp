#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace korvex::platform {

namespace {

// Signal dispositions are the process's, and a handler is handed nothing but
// the signal's number: what the handlers set, and the pipe they write to wake
// a wait, live at namespace scope.
volatile sig_atomic_t g_terminate = 0;
int g_wakePipe[2] = {-1, -1};

// Line settings to put back after a crash; valid while g_modesSaved is set.
struct termios g_savedModes;
volatile sig_atomic_t g_modesSaved = 0;

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP};
constexpr int kIgnoredSignals[] = {SIGINT, SIGQUIT, SIGTSTP};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

struct SavedAction {
    int signal;
    struct sigaction action;
};
// The dispositions found when the handlers went in, put back when they come
// out: one set for the process, like the dispositions themselves.
SavedAction g_previous[10];
int g_previousCount = 0;
bool g_installed = false;

void onTermination(int) {
    requestTermination();
}

void onCrash(int sig) {
    if (g_modesSaved) {
        // Attributes off, cursor visible, marked pastes off, out of the
        // alternate screen.
        static const char kReset[] = "\033[0m\033[?25h\033[?2004l\033[?1049l\r\n";
        ssize_t ignored = write(STDOUT_FILENO, kReset, sizeof kReset - 1);
        (void)ignored;
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedModes);
    }
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // Must come before raise(): with onCrash still installed, the signal would return here instead
    // of ending the process.
    sigaction(sig, &dfl, nullptr);
    // A fault re-executes the faulting instruction on return and now dies of
    // it; raise() covers signals that were sent rather than caused.
    raise(sig);
}

void setAction(int sig, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking poll() must return when termination arrives.
    action.sa_flags = 0;
    SavedAction& saved = g_previous[g_previousCount++];
    saved.signal = sig;
    sigaction(sig, &action, &saved.action);
}

}  // namespace

void installSignalHandlers() {
    if (g_installed) return;
    g_installed = true;
    if (pipe(g_wakePipe) == 0) {
        for (int fd : g_wakePipe) {
            // Non-blocking at both ends: a full pipe cannot stall the handler, and a draining loop
            // ends once the pipe is empty.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    } else {
        g_wakePipe[0] = g_wakePipe[1] = -1;
    }
    g_previousCount = 0;
    for (int sig : kTerminationSignals) setAction(sig, onTermination);
    for (int sig : kIgnoredSignals) setAction(sig, SIG_IGN);
    for (int sig : kCrashSignals) setAction(sig, onCrash);
}

void removeSignalHandlers() {
    if (!g_installed) return;
    // The old actions go back before the pipe is closed, so onTermination() cannot write to a
    // closed descriptor.
    for (int i = g_previousCount - 1; i >= 0; --i) {
        sigaction(g_previous[i].signal, &g_previous[i].action, nullptr);
    }
    g_previousCount = 0;
    for (int& fd : g_wakePipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    g_installed = false;
}

bool terminationRequested() {
    return g_terminate != 0;
}

void requestTermination() {
    // The flag goes first, so that whoever the byte wakes finds it set. A byte refused by a full
    // pipe is no loss, as the pipe is already readable.
    g_terminate = 1;
    if (g_wakePipe[1] >= 0) {
        const char byte = 1;
        ssize_t ignored = write(g_wakePipe[1], &byte, 1);
        (void)ignored;
    }
}

void resetTermination() {
    g_terminate = 0;
    if (g_wakePipe[0] >= 0) {
        char buffer[64];
        while (read(g_wakePipe[0], buffer, sizeof buffer) > 0) {
        }
    }
}

int terminationWakeFd() {
    return g_wakePipe[0];
}

void rememberTerminalModes() {
    if (tcgetattr(STDIN_FILENO, &g_savedModes) == 0) g_modesSaved = 1;
}

void forgetTerminalModes() {
    g_modesSaved = 0;
}

}  // namespace korvex::platform
