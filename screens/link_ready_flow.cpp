/*
 * Tests the port first and the cable only once the line is open, stopping at the first failure
 * with its box.
 */
#include "screens/link_ready_flow.h"

#include "ui/desktop.h"
#include "ui/message_boxes.h"

namespace korvex::screens {

bool linkReadyForTransfer(ui::Desktop& desktop, link::Line& line, const app::AppState& settings) {
    // Without a ready port no reopening is tried.
    if (!settings.portReady || line.reopenIfLost() != link::status::kDone) {
        ui::PortUnavailableBox(desktop, settings.port, line.openFailure());
        return false;
    }
    if (line.checkCable() != link::status::kDone) {
        ui::CableErrorBox(desktop);
        return false;
    }
    return true;
}

}  // namespace korvex::screens
