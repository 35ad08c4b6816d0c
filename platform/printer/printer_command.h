// A printer that is a command (for example a raw print queue, "lp -o raw"):
// each job starts the command with /bin/sh -c, pipes the job's bytes to its
// standard input and, at the job's end, closes that input and waits for the
// command, so the queue gets each job at once. The job fails when the command
// exits with a status other than 0, is ended by a signal, or ends without
// reading all of its input. The command runs in a process group of its own;
// a wait for it that is given up (Esc, or a signal that stops the program)
// stops the group: SIGTERM, and SIGKILL 2 seconds later. The command's output
// goes to /dev/null, so it cannot write over the screen. While a command may
// run, SIGPIPE is ignored: a command that dies makes the next write an I/O
// error instead of ending the program.
#pragma once

#include <memory>
#include <string>

#include "platform/printer/printer_backend.h"

namespace korvex::platform {

std::unique_ptr<PrinterBackend> openPrinterCommand(const std::string& command);

}  // namespace korvex::platform
