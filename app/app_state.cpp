#include "app/app_state.h"

#include "platform/critical_error.h"

namespace korvex::app {

AppState appState;

void resetAppState() {
    appState = AppState{};
    platform::setCriticalErrorHandler(&onCriticalError);
}

void onCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader) {
    appState.criticalError.occurred = 1;
    appState.criticalError.deviceError = deviceError;
    appState.criticalError.errorCode = errorCode;
    appState.criticalError.deviceHeader = deviceHeader;
}

}  // namespace korvex::app
