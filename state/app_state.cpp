#include "state/app_state.h"

#include "platform/files/critical_error.h"

namespace korvex::app {

void resetAppState() {
    platform::resetCriticalError();
    platform::setCriticalErrorHandler(&platform::recordCriticalError);
}

}  // namespace korvex::app
