// The command words: "korvex WORD ..." runs one command without the
// full-screen interface and without a terminal (standard input may be
// /dev/null), with the same engines as the screens. Any other first argument
// starts the full-screen program.
#pragma once

#include <cstdio>
#include <string_view>

namespace korvex::app {

bool isCommandWord(std::string_view word);

// Runs argv[1], a command word, with the arguments behind it. Results go to
// out, messages and progress to err. The exit status: 0 when every row is
// "Done", 1 when any is not, 2 for a usage error.
int runCommandWord(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// The summary of the command words that "korvex --help" shows.
extern const char kCommandWordsHelp[];

}  // namespace korvex::app
