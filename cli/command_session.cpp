#include "cli/command_session.h"

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"

namespace korvex::cli {

CommandSession::CommandSession()
    : previousTerminal_(platform::terminal()), previousPrompt_(platform::diskErrorPrompt()) {
    startDir_ = platform::dosGetCurrentDir();
    platform::resetCriticalError();
    platform::setDiskErrorPrompt(nullptr);
    platform::setTerminal(&terminal_);
    resetCommandInterrupted();
    installInterruptHandlers();
}

CommandSession::~CommandSession() {
    removeInterruptHandlers();
    platform::setTerminal(&previousTerminal_);
    platform::setDiskErrorPrompt(previousPrompt_);
    platform::dosSetCurrentDir(startDir_);
}

}  // namespace korvex::cli
