/*
 * Turns key presses into menu commands. A key is looked up in one table for its ring index, and
 * the same index picks the command from another. The command's result either sends the loop back
 * to wait for a key or moves the index to a neighbour, which runs at once.
 */
#include "screens/main_menu.h"

#include "platform/terminal/keyboard.h"
#include "screens/menu_commands.h"
#include "state/app_state.h"
#include "ui/desktop.h"

namespace korvex::screens {

namespace {

struct MenuKeyEntry {
    uint16_t functionKey;
    uint16_t letter;
};

// Function key and letter of each command, in ring order.
constexpr MenuKeyEntry kMenuKeys[kMenuCommands] = {
    {platform::keys::kF1, 'S'}, {platform::keys::kF2, 'R'}, {platform::keys::kF3, 'C'},
    {platform::keys::kF4, 'P'}, {platform::keys::kF5, 'U'}, {platform::keys::kF10, 'X'},
};

}  // namespace

// Must keep the order of kMenuKeys, since one index serves both: F3 or C gives 2, which is
// copyDisplayCommand here.
const MenuCommand menuCommands[kMenuCommands] = {&sendCommand,        &receiveCommand,
                                                 &copyDisplayCommand, &printCommand,
                                                 &utilitiesCommand,   &exitCommand};

int menuIndexForKey(uint16_t key) {
    for (int i = 0; i < kMenuCommands; ++i) {
        if (key == kMenuKeys[i].functionKey || key == kMenuKeys[i].letter) return i;
    }
    return -1;
}

void runMainMenu(ui::Desktop& desktop, link::Line& line, app::AppState& settings,
                 platform::PrinterBackend& printer, ui::RememberedChoices& remembered,
                 const OtherMenuKey& otherKey) {
    // Cleared so that a request left from before does not end the loop after its first command.
    settings.exitRequested = 0;
    for (;;) {
        const uint16_t key = platform::readScreenKey();
        // Asked to end from outside (SIGTERM, SIGHUP): the same way out as a
        // confirmed Exit.
        if (key == platform::keys::kTerminateKey) {
            settings.exitRequested = 1;
            return;
        }
        int index = menuIndexForKey(key);
        if (index < 0) {
            if (otherKey) otherKey(key);
            continue;
        }
        for (;;) {
            const uint16_t result =
                menuCommands[index](desktop, line, settings, printer, remembered);
            if (result == 0) break;
            if (result == platform::keys::kRight) {
                index = (index + 1) % kMenuCommands;
            } else {
                // Adding one less than the count steps back without going negative: from 0, (0 +
                // 5) % 6 is 5, so Left from Send opens Exit.
                index = (index + kMenuCommands - 1) % kMenuCommands;
            }
        }
        if (settings.exitRequested) return;
    }
}

}  // namespace korvex::screens
