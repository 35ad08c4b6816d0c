// The link's side of the keyboard: the busy waits call watchKeyboard so that
// an Esc typed during a transfer is noticed within a millisecond.
#pragma once

#include "platform/terminal/abort_watch.h"

namespace korvex::link::detail {

using platform::pumpKeyboardNow;
using platform::resetAbortState;
using platform::watchKeyboard;

}  // namespace korvex::link::detail
