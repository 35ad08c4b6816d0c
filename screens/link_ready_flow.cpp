#include "screens/link_ready_flow.h"

#include "state/app_state.h"
#include "ui/desktop.h"
#include "ui/message_boxes.h"

namespace korvex::link {

bool linkReadyForTransfer(ui::Desktop& desktop, Line& line) {
    if (!app::appState.portReady || line.reopenIfLost() != link::status::kDone) {
        ui::PortUnavailableBox(desktop, app::appState.port);
        return false;
    }
    if (line.checkCable() != link::status::kDone) {
        ui::CableErrorBox(desktop);
        return false;
    }
    return true;
}

}  // namespace korvex::link
