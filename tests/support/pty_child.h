// A child process on a pseudo-terminal of its own: its standard input,
// output and error are the terminal's slave side, this side holds the master
// end, reads what the child writes there and types into it. For tests of the
// real terminal backend, which needs a terminal and changes its modes.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::testing {

inline winsize ptySize(int columns, int rows) {
    winsize size = {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    return size;
}

class PtyChild {
  public:
    // Forks a child on a new terminal of columns x rows with TERM=term and
    // runs body there; body's result is the child's exit status. Every other
    // variable of the environment is inherited.
    PtyChild(int columns, int rows, const char* term, const std::function<int()>& body);
    // A child still running is killed; the child is always reaped.
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // False when the fork failed.
    bool started() const { return pid_ > 0; }

    // Reads until text has arrived; false when the child closed its side
    // first, or nothing came for ten seconds (a safety net only).
    bool readUntil(std::string_view text);
    // Reads until nothing has come for quietMs, or the child closed its side.
    void readUntilQuiet(int quietMs);
    // Reads until the child closed its side (nothing for ten seconds is taken
    // as closed too: a safety net only).
    void readToEnd() { readUntilQuiet(kSafetyNetMs); }

    // What the child wrote so far.
    const std::string& output() const { return output_; }

    // Types bytes as a user would on the terminal; false when not all went.
    bool type(std::string_view bytes);
    // Gives the terminal a new size, as a resized window does.
    bool resize(int columns, int rows);
    // Closes this side: the terminal is gone for the child.
    void hangUp();

    // Waits for the child's end: its exit status, or -1 when a signal ended
    // it.
    int exitCode();
    // The same, waiting at most timeoutMs; nothing when it still runs.
    std::optional<int> exitCodeWithin(int timeoutMs);

  private:
    static constexpr int kSafetyNetMs = 10000;

    // Appends what came within timeoutMs; false when nothing came.
    bool readSome(int timeoutMs);
    int decode(int status);

    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::string output_;
};

inline PtyChild::PtyChild(int columns, int rows, const char* term,
                          const std::function<int()>& body) {
    winsize size = ptySize(columns, rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        setenv("TERM", term, 1);
        _exit(body());
    }
    if (pid_ < 0) master_ = -1;
}

inline PtyChild::~PtyChild() {
    hangUp();
    if (pid_ > 0 && !exitCode_) {
        if (!exitCodeWithin(0)) {
            kill(pid_, SIGKILL);
            exitCode();
        }
    }
}

inline bool PtyChild::readSome(int timeoutMs) {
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

inline bool PtyChild::readUntil(std::string_view text) {
    while (output_.find(text) == std::string::npos) {
        if (!readSome(kSafetyNetMs)) return false;
    }
    return true;
}

inline void PtyChild::readUntilQuiet(int quietMs) {
    while (readSome(quietMs)) {
    }
}

inline bool PtyChild::type(std::string_view bytes) {
    if (master_ < 0) return false;
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

inline bool PtyChild::resize(int columns, int rows) {
    if (master_ < 0) return false;
    const winsize size = ptySize(columns, rows);
    return ioctl(master_, TIOCSWINSZ, &size) == 0;
}

inline void PtyChild::hangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

inline int PtyChild::decode(int status) {
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return *exitCode_;
}

inline int PtyChild::exitCode() {
    if (exitCode_) return *exitCode_;
    if (pid_ <= 0) return -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    return decode(status);
}

inline std::optional<int> PtyChild::exitCodeWithin(int timeoutMs) {
    if (exitCode_) return exitCode_;
    if (pid_ <= 0) return -1;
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
