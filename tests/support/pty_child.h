// A child process on a pseudo-terminal of its own: its standard input,
// output and error are the terminal's slave side, this side holds the master
// end, reads what the child writes there and types into it. For tests of the
// real terminal backend, which needs a terminal and changes its modes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::testing {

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

}  // namespace korvex::testing
