// The command words: "korvex WORD ..." runs one command without the
// full-screen interface and without a terminal (standard input may be
// /dev/null), with the same engines as the screens. Any other first argument
// starts the full-screen program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "cli/command_terminal.h"
#include "platform/printer/printer_backend.h"
#include "types/printer_kind.h"

namespace korvex::cli {

bool isCommandWord(std::string_view word);

// The command word a mistyped word was most likely meant to be (one or two
// letters wrong, missing, extra or swapped, in any letter case and with any
// leading dashes), or empty when none is that close. The words of more (the
// entry's own: help, demo) are candidates too.
std::string_view nearestCommandWord(std::string_view word,
                                    std::span<const std::string_view> more = {});

// The port and printer a command uses unless its options say otherwise: the
// caller's settings (the configuration file's, when there is one).
struct CommandDefaults {
    int16_t port = 1;
    print::PrinterKind printer = print::kEpson;
    // The printer a print prints on without --printer, the caller's; when
    // null, the command opens the one KORVEX_PRINTER names for itself.
    platform::PrinterBackend* printerBackend = nullptr;
};

// Runs argv[1], a command word, with the arguments behind it, on terminal
// (the one a CommandSession, command_session.h, set up around the run).
// Results go to out, messages and progress to err. The exit status: 0 when
// every row is "Done", 1 when any is not, 2 for a usage error.
int runCommandWord(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                   const CommandDefaults& defaults, CommandTerminal& terminal);

// The summary of the command words that "korvex --help" shows.
extern const char kCommandWordsHelp[];

}  // namespace korvex::cli
