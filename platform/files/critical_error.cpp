/*
 * Passes both calls to whatever files() returns at that moment, so no failure record is kept here.
 */
#include "platform/files/critical_error.h"

#include "platform/files/files.h"

namespace korvex::platform {

CriticalErrorRecord& criticalError() {
    return files().criticalError();
}

void raiseCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader) {
    files().raiseCriticalError(deviceError, errorCode, deviceHeader);
}

}  // namespace korvex::platform
