/*
 * reopenLostPort runs only when portReady is already set; the first test to fail shows its box and
 * returns false, skipping the rest.
 */
#include "screens/link_ready_flow.h"

#include "link/line_driver.h"
#include "state/app_state.h"
#include "ui/message_boxes.h"

namespace korvex::link {

bool linkReadyForTransfer() {
    if (!app::appState.portReady || reopenLostPort() != link::status::kDone) {
        ui::PortUnavailableBox(app::appState.port);
        return false;
    }
    if (checkCable() != link::status::kDone) {
        ui::CableErrorBox();
        return false;
    }
    return true;
}

}  // namespace korvex::link
