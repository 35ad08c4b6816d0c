// Program entry: checks that it runs on a terminal, takes it, and runs the
// program on it.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_run.h"
#include "app/demo.h"
#include "app/full_screen.h"
#include "app/program.h"
#include "cli/command_words.h"
#include "platform/printer/printer_map.h"

namespace {

const char kUsage[] =
    "usage: korvex [c1|c2|c3|c4] [ep|lj]\n"
    "       korvex COMMAND [options] [FILE...]\n"
    "       korvex demo [--keep DIR] [ep|lj]   the full screen on the simulated\n"
    "                                          calculator ('korvex demo --help')\n"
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
    "                               for LPT4), or cable:PATH for a virtual cable file\n"
    "                               shared with the simulated calculator (zq47sim)\n"
    "  KORVEX_PRINTER               the printer: a device path (default /dev/usb/lp0,\n"
    "                               else /dev/lp0, when present), a file the output is\n"
    "                               appended to, |COMMAND to pipe each job to a command\n"
    "                               (for example '|lp -o raw'), or preview:DIR to draw\n"
    "                               each job as PNG pages in DIR\n"
    "\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) return korvex::app::runDemo(argc, argv);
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
    return korvex::app::runFullScreen(argc, argv);
}
