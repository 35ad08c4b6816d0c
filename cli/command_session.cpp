/*
 * Remembers the current directory and terminal, puts the command terminal in place, and restores
 * both when the session ends.
 */
#include "cli/command_session.h"

#include "platform/files/dos_file.h"

namespace korvex::cli {

CommandSession::CommandSession() : previousTerminal_(platform::terminal()) {
    startDir_ = platform::dosGetCurrentDir();
    platform::setTerminal(&terminal_);
}

CommandSession::~CommandSession() {
    platform::setTerminal(&previousTerminal_);
    platform::dosSetCurrentDir(startDir_);
}

}  // namespace korvex::cli
