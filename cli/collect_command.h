// korvex collect [--port N] [--dir DIR] [--prefix NAME]: one calculator after
// another on the same cable, as a teacher collects the work of a class. It
// waits, receives one transfer, stores it under the next free numbered name
// (NAME001.47G for variables, NAME001.47B for a backup, NAME001.png for a
// print-screen image sent alone), writes one line for it and waits for the
// next; a failed transfer stores nothing and is one line with its reason.
// Interrupted between transfers it ends with 0; during one, that transfer is
// given up (nothing of it stored) and it ends with 1. It never replaces a
// file.
#pragma once

#include "cli/command_context.h"
#include "cli/command_terminal.h"

namespace korvex::cli {

int runCollectCommand(CommandContext& context, CommandTerminal& terminal);

// The size as the lines of collect show it: digits in groups of three,
// "1,236".
std::string groupedDigits(unsigned long value);

}  // namespace korvex::cli
