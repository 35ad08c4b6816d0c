// What LPT1-LPT4 stand for in a test: set as a user sets them, through the
// environment variables KORVEX_LPT1 to KORVEX_LPT4 (platform/port/port_map.h),
// before the port is opened.
#pragma once

#include <stdlib.h>

#include <string>

#include "platform/port/port_map.h"

namespace korvex::testing {

// LPTn stands for target from the next open on; an empty target removes the
// setting. Ignored when n is not 1-4.
inline void setPortTarget(int n, const std::string& target) {
    if (n < 1 || n > platform::kPortCount) return;
    const std::string variable = platform::portVariable(n);
    if (target.empty()) {
        unsetenv(variable.c_str());
    } else {
        setenv(variable.c_str(), target.c_str(), 1);
    }
}

// Every port back to its default device.
inline void clearPortTargets() {
    for (int n = 1; n <= platform::kPortCount; ++n) setPortTarget(n, "");
}

}  // namespace korvex::testing
