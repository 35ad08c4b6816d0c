// korvex join OUT.47G FILE... [--overwrite]: one group file of the variables
// of the files named, in order.
#pragma once

#include "cli/command_context.h"

namespace korvex::cli {

int runJoinCommand(CommandContext& context);

}  // namespace korvex::cli
