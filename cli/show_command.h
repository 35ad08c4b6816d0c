// korvex show FILE...: each variable as the print layouts lay it out, in
// UTF-8 on the output: the calculator's symbols as their Unicode characters,
// pictures and display images as block characters.
#pragma once

#include "cli/command_context.h"

namespace korvex::cli {

int runShowCommand(CommandContext& context);

}  // namespace korvex::cli
