#include "platform/terminal/error_beep.h"

#include "platform/terminal/terminal_backend.h"

namespace korvex::platform {

// The bell is the terminal's own; no timer has to be taken from the link for
// it, as the speaker once had to be.
void ErrorBeep() {
    terminal().bell();
}

}  // namespace korvex::platform
