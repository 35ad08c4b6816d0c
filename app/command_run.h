// A command word run from the shell: the settings of the configuration file
// in the current directory, when there is one, then the command itself in
// the session it runs in (cli/command_session.h).
#pragma once

#include <cstdio>

#include "platform/printer/printer_backend.h"

namespace korvex::app {

// As cli::runCommandWord, with the port and printer of KORVEXP.CF (the
// defaults when it is missing or damaged). A print prints on printer when one
// is given, else on the one KORVEX_PRINTER names.
int runCommandWord(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                   platform::PrinterBackend* printer = nullptr);

}  // namespace korvex::app
