// korvex send [--port N] FILE...: each variable file to the calculator, as
// the Send screen sends the files marked in its list.
#pragma once

#include "app/command_context.h"
#include "app/command_terminal.h"

namespace korvex::app {

int runSendCommand(CommandContext& context, CommandTerminal& terminal);

}  // namespace korvex::app
