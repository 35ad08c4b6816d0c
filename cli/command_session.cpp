#include "cli/command_session.h"

#include "platform/files/dos_file.h"
#include "state/app_state.h"

namespace korvex::cli {

CommandSession::CommandSession() : previousTerminal_(platform::terminal()) {
    app::appState.startDir = platform::dosGetCurrentDir();
    app::appState.dataDir = app::appState.startDir;
    platform::setTerminal(&terminal_);
    resetCommandInterrupted();
    installInterruptHandlers();
}

CommandSession::~CommandSession() {
    removeInterruptHandlers();
    platform::setTerminal(&previousTerminal_);
    platform::dosSetCurrentDir(app::appState.startDir);
}

}  // namespace korvex::cli
