/*
 * Defines the one appState object; a reset assigns a fresh AppState, so its in-class defaults
 * apply.
 */
#include "state/app_state.h"

#include "platform/files/critical_error.h"

namespace korvex::app {

AppState appState;

void resetAppState() {
    appState = AppState{};
    platform::resetCriticalError();
    platform::setCriticalErrorHandler(&platform::recordCriticalError);
}

}  // namespace korvex::app
