// The Print command: mark group files and print every variable of each.
#pragma once

#include <cstdint>

namespace korvex::screens {

// 0, or the Left or Right key that left the Print pull-down.
uint16_t printDataFilesScreen();

}  // namespace korvex::screens
