/*
 * Runs a function in a forked child on its own pseudo-terminal and talks to it through the master
 * end. Reads gather in output_, which the read-until calls search or extend. The exit status is
 * kept once the child is reaped, since waitpid can deliver it only once.
 */
#include "tests/support/pty_child.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvex::testing {

namespace {

winsize sizeOf(int columns, int rows) {
    winsize size = {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    return size;
}

}  // namespace

PtyChild::PtyChild(int columns, int rows, const char* term, const std::function<int()>& body) {
    winsize size = sizeOf(columns, rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        setenv("TERM", term, 1);
        // _exit skips the exit handlers and stdio buffers the child inherited from the test
        // process.
        _exit(body());
    }
    if (pid_ < 0) master_ = -1;
}

PtyChild::~PtyChild() {
    // Hanging up first lets the child end by itself. A child already reaped is not signalled, as
    // its pid may belong to another process by then.
    hangUp();
    if (pid_ > 0 && !exitCode_) {
        if (!exitCodeWithin(0)) {
            kill(pid_, SIGKILL);
            exitCode();
        }
    }
}

bool PtyChild::readSome(int timeoutMs) {
    if (master_ < 0) return false;
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    // EIO once the child has closed its side.
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
}

// Searches everything read so far, so text that came earlier matches at once. The time limit
// starts anew with each read.
bool PtyChild::readUntil(std::string_view text) {
    while (output_.find(text) == std::string::npos) {
        if (!readSome(kSafetyNetMs)) return false;
    }
    return true;
}

void PtyChild::readUntilQuiet(int quietMs) {
    while (readSome(quietMs)) {
    }
}

bool PtyChild::type(std::string_view bytes) {
    if (master_ < 0) return false;
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool PtyChild::resize(int columns, int rows) {
    if (master_ < 0) return false;
    const winsize size = sizeOf(columns, rows);
    return ioctl(master_, TIOCSWINSZ, &size) == 0;
}

void PtyChild::hangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

int PtyChild::decode(int status) {
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return *exitCode_;
}

int PtyChild::exitCode() {
    if (exitCode_) return *exitCode_;
    if (pid_ <= 0) return -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    return decode(status);
}

std::optional<int> PtyChild::exitCodeWithin(int timeoutMs) {
    if (exitCode_) return exitCode_;
    if (pid_ <= 0) return -1;
    // Checks before it sleeps, so a timeout of 0 is a single look. With 25 it looks at 0, 10, 20
    // and 30 ms, then gives up.
    for (int waited = 0;; waited += 10) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) return decode(status);
        if (done < 0) return -1;
        if (waited >= timeoutMs) return std::nullopt;
        usleep(10000);
    }
}

}  // namespace korvex::testing
