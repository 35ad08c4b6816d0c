#include "app/command_run.h"

#include "app/config.h"
#include "cli/command_session.h"
#include "cli/command_words.h"

namespace korvex::app {

int runCommandWord(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                   platform::PrinterBackend* printer) {
    // The configuration is read on the session's file layer too: what its
    // calls leave is the command's, not the caller's.
    cli::CommandSession session;
    cli::CommandDefaults defaults;
    defaults.printerBackend = printer;
    readConfigPortAndPrinter(defaults.port, defaults.printer);
    return cli::runCommandWord(argc, argv, out, err, defaults, session.terminal());
}

}  // namespace korvex::app
