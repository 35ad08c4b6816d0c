#include "app/command_run.h"

#include "app/config.h"
#include "cli/command_session.h"
#include "cli/command_words.h"

namespace korvex::app {

int runCommandWord(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                   platform::PrinterBackend* printer) {
    cli::CommandDefaults defaults;
    defaults.printerBackend = printer;
    readConfigPortAndPrinter(defaults.port, defaults.printer);
    cli::CommandSession session;
    return cli::runCommandWord(argc, argv, out, err, defaults, session.terminal());
}

}  // namespace korvex::app
