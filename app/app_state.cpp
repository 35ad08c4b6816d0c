/*
 * Holds the one appState instance and puts it back to its member defaults, together with the
 * critical-error record and the two device-failure hooks.
 */
#include "app/app_state.h"

#include "platform/files/critical_error.h"
#include "platform/files/disk_call.h"
#include "ui/disk_error_dialog.h"

namespace korvex::app {

AppState appState;

void resetAppState() {
    appState = AppState{};
    platform::resetCriticalError();
    installDiskErrorHandling();
}

void installDiskErrorHandling() {
    platform::setCriticalErrorHandler(&platform::recordCriticalError);
    platform::setDiskErrorPrompt(&ui::DiskErrorDialog);
}

}  // namespace korvex::app
