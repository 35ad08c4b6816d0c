// Run-wide state shared by the screens and the command words: the port, the
// printer, the directories. Plain data, below both of them.
#pragma once

#include <cstdint>
#include <string>

#include "types/printer_kind.h"

namespace korvex::app {

struct AppState {
    int16_t port = 1;  // LPT1 to LPT4
    print::PrinterKind printer = print::kEpson;
    int16_t portReady = 0;
    std::string startDir;  // full path, not limited in length
    std::string dataDir;   // full path, not limited in length
    int16_t exitRequested = 0;
};

extern AppState appState;

// Back to the defaults. Tests call it before each case.
void resetAppState();

}  // namespace korvex::app
