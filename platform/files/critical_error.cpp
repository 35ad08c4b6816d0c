/*
 * Holds the record of the last device failure and the one handler that reports go to, which is
 * recordCriticalError from the start. Each recorded failure overwrites all four fields, so an
 * earlier one is lost.
 */
#include "platform/files/critical_error.h"

namespace korvex::platform {

CriticalErrorRecord criticalError;

namespace {
CriticalErrorHandler g_handler = &recordCriticalError;
}

void recordCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader) {
    // Stays 1 after the call; diskCall clears it before each attempt.
    criticalError.occurred = 1;
    criticalError.deviceError = deviceError;
    criticalError.errorCode = errorCode;
    criticalError.deviceHeader = deviceHeader;
}

void setCriticalErrorHandler(CriticalErrorHandler handler) {
    g_handler = handler;
}

void raiseCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader) {
    if (g_handler != nullptr) g_handler(deviceError, errorCode, deviceHeader);
}

void resetCriticalError() {
    criticalError = CriticalErrorRecord{};
    g_handler = &recordCriticalError;
}

}  // namespace korvex::platform
