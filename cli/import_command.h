// korvex import [--dir DIR] TEXT --name NAME (--list | --vector | --matrix RxC)
// [--complex]: the numbers of an ASCII text file as one list, vector or
// matrix, stored as NAME.47G.
#pragma once

#include "cli/command_context.h"

namespace korvex::cli {

int runImportCommand(CommandContext& context);

}  // namespace korvex::cli
