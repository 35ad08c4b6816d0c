/*
 * Holds one AppState object and resets it by assigning defaults.
 */
#include "state/app_state.h"

namespace korvex::app {

AppState appState;

void resetAppState() {
    appState = AppState{};
}

}  // namespace korvex::app
