// Program entry: checks that it runs on a terminal, takes it, and runs the
// program on it.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_run.h"
#include "cli/command_words.h"
#include "app/program.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/printer/printer_map.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"

namespace {

const char kUsage[] =
    "usage: korvex [c1|c2|c3|c4] [ep|lj]\n"
    "       korvex COMMAND [options] [FILE...]\n"
    "\n"
    "  c1 .. c4   the parallel port (LPT1 to LPT4) of the link cable\n"
    "  ep         an EPSON compatible printer\n"
    "  lj         a LASERJET compatible printer\n"
    "  -h, --help     this text          -V, --version  the version line\n"
    "\n"
    "Settings from KORVEXP.CF in the start-up directory are used when present;\n"
    "the command line overrides them, and changed settings are written back at exit.\n"
    "\n"
    "Environment:\n"
    "  KORVEX_LPT1 .. KORVEX_LPT4   what stands behind LPTn: a parport device path\n"
    "                               (default /dev/parport0 for LPT1 .. /dev/parport3\n"
    "                               for LPT4), serial:PATH for a serial port's modem\n"
    "                               lines (DTR and RTS drive wires 0 and 1, CTS and\n"
    "                               DSR read them), or cable:PATH for a virtual cable\n"
    "                               file shared with the simulated calculator (zq47sim)\n"
    "  KORVEX_PRINTER               the printer: a device path (default /dev/usb/lp0,\n"
    "                               else /dev/lp0, when present), a file the output is\n"
    "                               appended to, |COMMAND to pipe each job to a command\n"
    "                               (for example '|lp -o raw'), or preview:DIR to draw\n"
    "                               each job as PNG pages in DIR\n"
    "\n";

// The ncurses terminal, given back as part of the program's own shut-down so
// that the version line lands on the restored terminal.
class ProgramTerminal : public korvex::platform::NcursesTerminal {
  public:
    void restore() override { stop(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && korvex::cli::isCommandWord(argv[1])) {
        const int status = korvex::app::runCommandWord(argc, argv, stdout, stderr);
        korvex::platform::closePrinter();
        return status;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            std::fputs(korvex::cli::kCommandWordsHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            korvex::app::printVersion(stdout);
            return 0;
        }
    }
    if (!korvex::platform::stdioAreTerminals()) {
        std::fputs("korvex: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    ProgramTerminal terminal;
    std::string error;
    if (!terminal.start(error)) {
        std::fprintf(stderr, "korvex: %s\n", error.c_str());
        return 1;
    }
    korvex::platform::setTerminal(&terminal);
    korvex::platform::installSignalHandlers();
    const int status = korvex::app::runProgram(argc, argv, stdout);
    terminal.stop();
    korvex::platform::removeSignalHandlers();
    korvex::platform::setTerminal(nullptr);
    return status;
}
