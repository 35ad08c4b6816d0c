// korvex receive [--port N] (--group NAME | --backup) [--overwrite] [--dir DIR]:
// waits for the calculator's user to send, then stores what came as the
// Receive screen does: every variable in NAME.47g, or the backup in
// BACKUP.47B. An existing file is replaced only with --overwrite.
#pragma once

#include "cli/command_context.h"
#include "cli/command_terminal.h"

namespace korvex::cli {

int runReceiveCommand(CommandContext& context, CommandTerminal& terminal);

}  // namespace korvex::cli
