#include "screens/link_ready_flow.h"

#include "state/app_state.h"
#include "ui/message_boxes.h"

namespace korvex::screens {

bool linkReadyForTransfer(link::Line& line) {
    if (!app::appState.portReady || line.reopenIfLost() != link::status::kDone) {
        ui::PortUnavailableBox(app::appState.port);
        return false;
    }
    if (line.checkCable() != link::status::kDone) {
        ui::CableErrorBox();
        return false;
    }
    return true;
}

}  // namespace korvex::screens
