// korvex list [--dir DIR] [--group | --backup | --all]: the file catalogue
// of a directory, one file a line: name, type and comment.
#pragma once

#include "cli/command_context.h"

namespace korvex::cli {

int runListCommand(CommandContext& context);

}  // namespace korvex::cli
