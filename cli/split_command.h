// korvex split FILE.47G [--dir DIR] [--overwrite]: one single-variable file
// for each variable of a group file.
#pragma once

#include "cli/command_context.h"

namespace korvex::cli {

int runSplitCommand(CommandContext& context);

}  // namespace korvex::cli
