// Run-wide state shared by the screens.
#pragma once

#include <cstdint>
#include <string>

namespace korvex::app {

struct AppState {
    int16_t port = 1;     // LPT1 to LPT4
    int16_t printer = 0;  // 0 EPSON, 1 LASERJET
    int16_t portReady = 0;
    std::string startDir;  // full path, not limited in length
    std::string dataDir;  // full path, not limited in length
    int16_t exitRequested = 0;
};

extern AppState appState;

// Back to the defaults, with the critical-error record cleared and the
// handling of device failures installed as at start-up. Tests call it before
// each case.
void resetAppState();

// The file layer's critical-error handler (it records the failure in
// platform::criticalError) and the DiskErrorDialog as the question asked
// after one (platform/disk_call.h).
void installDiskErrorHandling();

}  // namespace korvex::app
