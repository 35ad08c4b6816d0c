// korvex print [--printer DEST] FILE...: prints variable files as the Print
// screen prints them, on KORVEX_PRINTER or DEST (a device, a file, |COMMAND
// or preview:DIR).
#pragma once

#include "cli/command_context.h"
#include "cli/command_terminal.h"

namespace korvex::cli {

int runPrintCommand(CommandContext& context, CommandTerminal& terminal);

}  // namespace korvex::cli
