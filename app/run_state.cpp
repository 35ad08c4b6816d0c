#include "app/run_state.h"

#include "link/line_driver.h"
#include "platform/files/critical_error.h"
#include "platform/files/disk_call.h"
#include "platform/printer/printer_map.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "state/app_state.h"
#include "ui/disk_error_dialog.h"
#include "varfile/default_comment.h"

namespace korvex::app {

void resetRunState() {
    platform::resetVideoMemory();
    resetAppState();
    // Without a desktop nobody answers a device failure: start-up installs
    // the dialog on the run's.
    platform::setCriticalErrorHandler(&platform::recordCriticalError);
    platform::setDiskErrorPrompt(nullptr);
    varfile::resetCommentClock();
    link::resetLineDriver();
    platform::resetPrinterState();
    platform::resetKeyboard();
}

void installDiskErrorHandling(ui::Desktop& desktop) {
    platform::setCriticalErrorHandler(&platform::recordCriticalError);
    platform::setDiskErrorPrompt(
        [&desktop](int16_t reportOnly) { return ui::DiskErrorDialog(desktop, reportOnly); });
}

}  // namespace korvex::app
