// korvex list [--dir DIR] [--group | --backup | --all]: the file catalogue
// of a directory, one file a line: name, type and comment.
#pragma once

#include "app/command_context.h"

namespace korvex::app {

int runListCommand(CommandContext& context);

}  // namespace korvex::app
