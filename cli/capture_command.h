// korvex capture [--port N] [--scale K] FILE: fetches the calculator's
// display and writes FILE as TIFF (.tif), EPS (.eps) or PNG (.png), chosen by
// the extension without regard to case; --scale enlarges a PNG K times.
#pragma once

#include "cli/command_context.h"
#include "cli/command_terminal.h"

namespace korvex::cli {

int runCaptureCommand(CommandContext& context, CommandTerminal& terminal);

}  // namespace korvex::cli
