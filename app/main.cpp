// Program entry: runs a command word, or checks the full-screen program's
// words and that it runs on a terminal, takes the terminal, and runs the
// program on it.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/command_run.h"
#include "app/demo.h"
#include "app/full_screen.h"
#include "app/program.h"
#include "cli/command_words.h"

namespace {

// Kept apart from the full-screen program's own results: 1 without a usable terminal, 255 when
// start-up runs out of memory.
constexpr int kUsageErrorStatus = 2;

// Separate from the longer text below because a usage error prints only these lines, while the
// full help prints both.
const char kSynopsis[] =
    "usage: korvex [c1|c2|c3|c4] [ep|lj]\n"
    "       korvex COMMAND [options] [FILE...]\n"
    "       korvex demo [--keep DIR] [c1|c2|c3|c4] [ep|lj]\n"
    "       korvex help [COMMAND]\n";

const char kUsage[] =
    "\n"
    "  c1 .. c4   the parallel port (LPT1 to LPT4) of the link cable\n"
    "  ep         an EPSON compatible printer\n"
    "  lj         a LASERJET compatible printer\n"
    "  demo       the full screen on the simulated calculator, in a directory of\n"
    "             sample files ('korvex demo --help')\n"
    "  -h, --help     this text          -V, --version  the version line\n"
    "\n"
    "Settings from KORVEXP.CF in the start-up directory are used when present;\n"
    "the command line overrides them, and changed settings are written back at\n"
    "exit.\n"
    "\n"
    "Environment:\n"
    "  KORVEX_LPT1 .. KORVEX_LPT4  what stands behind LPTn: a parport device path\n"
    "                              (default /dev/parport0 for LPT1 .. /dev/parport3\n"
    "                              for LPT4), serial:PATH for a serial port's\n"
    "                              modem lines (DTR and RTS drive wires 0 and 1,\n"
    "                              CTS and DSR read them), or cable:PATH for a\n"
    "                              virtual cable file shared with the simulated\n"
    "                              calculator (zq47sim)\n"
    "  KORVEX_PRINTER              the printer: a device path (default /dev/usb/lp0,\n"
    "                              else /dev/lp0, when present), a file the output\n"
    "                              is appended to, |COMMAND to pipe each job to a\n"
    "                              command (for example '|lp -o raw'), or\n"
    "                              preview:DIR to draw each job as PNG pages in DIR\n"
    "  NO_COLOR                    set and not empty: the full screen in the\n"
    "                              terminal's own colours, with bold and reverse\n"
    "\n";

void printUsage(std::FILE* out) {
    std::fputs(kSynopsis, out);
    std::fputs(kUsage, out);
    std::fputs(korvex::cli::kCommandWordsHelp, out);
}

// A word the full-screen program does not take: the synopsis on standard
// error, status 2, and the terminal never taken.
int usageError(const char* word) {
    // The message goes in as an argument, not as the format, so a percent sign in the user's word
    // is printed as it is.
    std::fprintf(stderr, "korvex: %s\n", korvex::app::unknownArgumentMessage(word).c_str());
    std::fputs(kSynopsis, stderr);
    std::fputs("Try 'korvex --help'.\n", stderr);
    return kUsageErrorStatus;
}

// "korvex help" prints the usage; "korvex help WORD" the command word's.
int runHelp(int argc, char** argv) {
    // argv[1] is "help" here, so with fewer than three entries there is no argv[2] to read.
    if (argc < 3) {
        printUsage(stdout);
        return 0;
    }
    // Turns the words round so that the command explains itself: "korvex help send" is run as
    // "korvex send --help". The array has no closing null pointer, so the count of 3 passed with
    // it is its only bound.
    const char* wordHelp[] = {argv[0], argv[2], "--help"};
    if (argc == 3 && std::strcmp(argv[2], "demo") == 0) return korvex::app::runDemo(3, wordHelp);
    if (argc > 3 || !korvex::cli::isCommandWord(argv[2])) return usageError(argv[2]);
    return korvex::app::runCommandWord(3, wordHelp, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // The first word alone picks the demo or a command, and either gets the whole argv. This has
    // to come before the option scan below, or "korvex send --help" would print the general usage
    // instead of reaching the command.
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) return korvex::app::runDemo(argc, argv);
    if (argc >= 2 && korvex::cli::isCommandWord(argv[1])) {
        return korvex::app::runCommandWord(argc, argv, stdout, stderr);
    }
    if (argc >= 2 && std::strcmp(argv[1], "help") == 0) return runHelp(argc, argv);
    // Looks through all the words before any is rejected, so "korvex bogus --help" prints the
    // usage and returns 0. The first match decides: "-V -h" prints the version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            korvex::app::printVersion(stdout);
            return 0;
        }
    }
    // With "c1 bogus" the first word passes and the second ends the run with status 2. Without any
    // words the loop does nothing and the full screen starts on its settings.
    for (int i = 1; i < argc; ++i) {
        if (!korvex::app::isProgramWord(argv[i])) return usageError(argv[i]);
    }
    // No handler for other menu keys is given, so the default empty one applies.
    return korvex::app::runFullScreen(argc, argv);
}
