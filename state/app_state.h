// The settings of one run of the full-screen program: the port, the printer,
// the directories. Plain data, below the screens that show and change them;
// the run owns one (app::Run) and hands it to the screens.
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

}  // namespace korvex::app
