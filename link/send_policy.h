// How a run of sends goes on after each file's result: the same for the
// Send screen and the send command.
#pragma once

#include "types/link_status.h"

namespace korvex::link {

// Whether a file whose transfer ended with this status reached the
// calculator at all.
inline bool sendReachedCalculator(LinkStatus s) {
    return s != status::kInvalidFile && s != status::kCantOpen && s != status::kDiskError;
}

// Whether the next file is tried after this status.
inline bool sendGoesOn(LinkStatus s) {
    return s == status::kDone || s == status::kSkipped || s == status::kInvalidFile ||
           s == status::kCantOpen;
}

// Whether the end of transmission follows a run that stopped with this
// status (it follows only when some file reached the calculator).
inline bool sendEndsCleanly(LinkStatus s) {
    return s == status::kDone || s == status::kSkipped || s == status::kInvalidFile ||
           s == status::kDiskError || s == status::kCantOpen;
}

}  // namespace korvex::link
