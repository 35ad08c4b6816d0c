// Which backend stands behind LPT1 to LPT4. By default LPTn is the parport
// device /dev/parport(n-1). The environment variables KORVEX_LPT1 to
// KORVEX_LPT4 override that: a device path, "cable:PATH" for a virtual
// cable file, or "serial:PATH" for a serial port's modem lines. Tests set the
// map in-process with setPortTarget.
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

// What LPTn stands for: a device path, "cable:PATH" or "serial:PATH". Empty
// when n is not 1-4.
// An in-process setting wins over the environment, which wins over the
// default.
std::string portTarget(int n);

// Sets LPTn for this process; an empty target removes the setting. Ignored
// when n is not 1-4.
void setPortTarget(int n, const std::string& target);

// Removes every in-process setting.
void clearPortTargets();

// Opens a target as portTarget gives it. Null when it cannot be had; then
// *failure (when given) says which path and why.
std::unique_ptr<PortBackend> openPortTarget(const std::string& target,
                                            PortFailure* failure = nullptr);

// Opens LPTn. Null when n is not 1-4 or the port cannot be had. Every call
// for a port 1-4 records its outcome for portFailure.
std::unique_ptr<PortBackend> openPortBackend(int n);

// Why the last openPortBackend(n) failed; no fault when it succeeded, when
// there was none yet, or when n is not 1-4.
PortFailure portFailure(int n);

}  // namespace korvex::platform
