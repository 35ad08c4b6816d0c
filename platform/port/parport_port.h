// A real parallel port through the Linux ppdev interface (/dev/parportN).
#pragma once

#include <memory>
#include <string>

#include "platform/port/port_backend.h"
#include "platform/port/port_failure.h"

namespace korvex::platform {

// Opens and claims the device. Null when it is absent or cannot be claimed;
// no register is touched then, and *failure (when given) says why.
std::unique_ptr<PortBackend> openParport(const std::string& devicePath,
                                         PortFailure* failure = nullptr);

}  // namespace korvex::platform
