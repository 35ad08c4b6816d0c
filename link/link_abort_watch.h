// The link's side of the keyboard: the busy waits call watchKeyboard so that
// an Esc typed during a transfer is noticed within a millisecond.
#pragma once

#include <cstdint>

namespace korvex::link::detail {

// Pumps the key buffer (which runs the keyboard hook) when half a
// millisecond has passed since the last pump. nowClocks is clockNow().
void watchKeyboard(uint64_t nowClocks);

// Pumps the key buffer now.
void pumpKeyboardNow(uint64_t nowClocks);

void resetAbortState();

}  // namespace korvex::link::detail
