#include "platform/terminal/terminal_capabilities.h"

#include <unistd.h>

#include <cstdlib>

// term.h names every capability as a macro (columns, lines, bell...): it is
// kept to this file.
#include <curses.h>
#include <term.h>

namespace korvex::platform {

std::string terminalShortcoming() {
    int result = 0;
    // Reads the description only: setupterm writes nothing to the terminal
    // and changes none of its modes.
    if (setupterm(nullptr, STDOUT_FILENO, &result) != OK) return {};
    const char* cursorAddress = tigetstr("cup");
    const bool addressable =
        cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (addressable) return {};
    const char* term = std::getenv("TERM");
    return std::string("this terminal (TERM=") + (term ? term : "") +
           ") has no cursor addressing (terminfo capability cup): the full screen needs a "
           "terminal that can place the cursor";
}

}  // namespace korvex::platform
