// The Print command: mark group files and print every variable of each.
#pragma once

#include <cstdint>

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::print {

// 0, or the Left or Right key that left the Print pull-down.
uint16_t printDataFilesScreen(ui::Desktop& desktop);

}  // namespace korvex::print
