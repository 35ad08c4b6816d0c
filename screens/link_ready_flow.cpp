#include "screens/link_ready_flow.h"

#include "state/app_state.h"
#include "link/line_driver.h"
#include "ui/message_boxes.h"

namespace korvex::link {

bool linkReadyForTransfer() {
    if (!app::appState.portReady || reopenLostPort() != 0) {
        ui::PortUnavailableBox(app::appState.port);
        return false;
    }
    if (checkCable() != 0) {
        ui::CableErrorBox();
        return false;
    }
    return true;
}

}  // namespace korvex::link
