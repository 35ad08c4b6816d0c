// korvex split FILE.47G [--dir DIR] [--overwrite]: one single-variable file
// for each variable of a group file.
#pragma once

#include "app/command_context.h"

namespace korvex::app {

int runSplitCommand(CommandContext& context);

}  // namespace korvex::app
