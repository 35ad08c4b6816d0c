// What the run of a command word needs around it, set up once by its caller
// (app/, as the program's start-up sets up the screens) and put back when
// it goes: the command terminal as the terminal; a file layer of its own, on
// the file system of the one before, with nobody to answer the disk-error
// dialog (a device failure cancels the file call, and the row says "Disk
// Error") and no failure recorded yet; the handlers of the signals that
// interrupt a command, with no interruption remembered; and
// the directory the run started in, its start and data directory, made
// current again at the end. The configuration's data directory is not
// applied.
#pragma once

#include <string>

#include "cli/command_terminal.h"
#include "platform/files/files.h"
#include "platform/terminal/terminal_backend.h"

namespace korvex::cli {

class CommandSession {
  public:
    CommandSession();
    ~CommandSession();
    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    CommandTerminal& terminal() { return terminal_; }

  private:
    platform::Files files_{platform::fileSystem()};
    const platform::FilesInUse filesInUse_{files_};
    CommandTerminal terminal_;
    // The directory the run started in, current again at its end.
    std::string startDir_;
    platform::TerminalBackend& previousTerminal_;
    InterruptHandlers interruptHandlers_;
};

}  // namespace korvex::cli
