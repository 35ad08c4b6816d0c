// korvex send [--port N] FILE...: each variable file to the calculator, as
// the Send screen sends the files marked in its list.
#pragma once

#include "cli/command_context.h"
#include "cli/command_terminal.h"

namespace korvex::cli {

int runSendCommand(CommandContext& context, CommandTerminal& terminal);

}  // namespace korvex::cli
