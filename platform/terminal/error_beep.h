// The audible signal given before every error box and warning dialog.
#pragma once

namespace korvex::platform {

// Rings the terminal's bell.
void ErrorBeep();

}  // namespace korvex::platform
