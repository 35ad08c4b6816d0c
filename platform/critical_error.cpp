/*
 * Keeps one process-wide handler for device failures and passes each report straight to it;
 * without a handler, reports are dropped.
 */
#include "platform/critical_error.h"

namespace korvex::platform {

namespace {
CriticalErrorHandler g_handler = nullptr;
}

void setCriticalErrorHandler(CriticalErrorHandler handler) {
    g_handler = handler;
}

void raiseCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader) {
    if (g_handler != nullptr) g_handler(deviceError, errorCode, deviceHeader);
}

}  // namespace korvex::platform
