// korvex export FILE... [--dir DIR] [--format csv|tsv|txt|png] [--column]
// [--scale N] [--overwrite]: every variable of each file as a file of its
// own for the PC's tools, named after the variable.
#pragma once

#include "cli/command_context.h"

namespace korvex::cli {

int runExportCommand(CommandContext& context);

}  // namespace korvex::cli
