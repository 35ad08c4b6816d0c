// Which backend stands behind LPT1 to LPT4. By default LPTn is the parport
// device /dev/parport(n-1). The environment variables KORVEX_LPT1 to
// KORVEX_LPT4 override that: a device path, "cable:PATH" for a virtual
// cable file, or "serial:PATH" for a serial port's modem lines. The map keeps
// nothing of its own: the environment is read at every open.
#pragma once

#include <memory>
#include <string>

#include "platform/port/port_backend.h"
#include "platform/port/port_failure.h"

namespace korvex::platform {

constexpr int kPortCount = 4;

// The prefix that names a virtual cable file.
constexpr char kCablePrefix[] = "cable:";
// The prefix that names a serial port.
constexpr char kSerialPrefix[] = "serial:";

// The environment variable that names LPTn (n 1-4).
std::string portVariable(int n);

// What LPTn stands for: a device path, "cable:PATH" or "serial:PATH". Empty
// when n is not 1-4. The environment wins over the default; an empty
// variable counts as not set.
std::string portTarget(int n);

// Opens a target as portTarget gives it. Null when it cannot be had; then
// *failure (when given) says which path and why.
std::unique_ptr<PortBackend> openPortTarget(const std::string& target,
                                            PortFailure* failure = nullptr);

// Opens LPTn. Null when n is not 1-4 or the port cannot be had; then
// *failure (when given) says why for a port 1-4, and is left with no fault
// for any other n.
std::unique_ptr<PortBackend> openPortBackend(int n, PortFailure* failure = nullptr);

}  // namespace korvex::platform
