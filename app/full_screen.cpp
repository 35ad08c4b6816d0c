#include "app/full_screen.h"

#include <cstdio>
#include <string>

#include "app/program.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"

namespace korvex::app {

namespace {

// The ncurses terminal, given back as part of the program's own shut-down so
// that the version line lands on the restored terminal.
class ProgramTerminal : public platform::NcursesTerminal {
  public:
    void restore() override { stop(); }
};

}  // namespace

int runFullScreen(int argc, const char* const* argv, const screens::OtherMenuKey& otherKey) {
    if (!platform::stdioAreTerminals()) {
        std::fputs("korvex: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    ProgramTerminal terminal;
    std::string error;
    if (!terminal.start(error)) {
        std::fprintf(stderr, "korvex: %s\n", error.c_str());
        return 1;
    }
    platform::setTerminal(&terminal);
    platform::installSignalHandlers();
    const int status = runProgram(argc, argv, stdout, otherKey);
    terminal.stop();
    platform::removeSignalHandlers();
    platform::setTerminal(nullptr);
    return status;
}

}  // namespace korvex::app
