// A real parallel port through the Linux ppdev interface (/dev/parportN).
#pragma once

#include <memory>
#include <string>

#include "platform/port/port_backend.h"

namespace korvex::platform {

// Opens and claims the device. Null when it is absent or cannot be claimed;
// no register is touched then.
std::unique_ptr<PortBackend> openParport(const std::string& devicePath);

}  // namespace korvex::platform
