// Run-wide state shared by the screens.
#pragma once

#include <cstdint>
#include <string>

namespace korvex::app {

struct CriticalErrorRecord {
    uint16_t occurred = 0;
    int16_t deviceError = 0;  // low byte: drive (0 = A); negative: not a disk
    uint16_t errorCode = 0;   // low byte: critical-error code 0-15
    const void* deviceHeader = nullptr;
};

struct AppState {
    int16_t port = 1;     // LPT1 to LPT4
    int16_t printer = 0;  // 0 EPSON, 1 LASERJET
    int16_t portReady = 0;
    std::string startDir;  // full path, not limited in length
    char startDrive = 'C';
    char currentDrive = 'C';
    std::string dataDir;  // full path, not limited in length
    int16_t exitRequested = 0;
    CriticalErrorRecord criticalError;
};

extern AppState appState;

// Back to the defaults, with onCriticalError installed as the file layer's
// critical-error handler. Tests call it before each case.
void resetAppState();

// Records a device failure; never asks the user anything.
void onCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader);

}  // namespace korvex::app
