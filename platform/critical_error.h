// Device failures reported by the file layer. A failed call whose cause is the
// device (not the file name or the access rights) is passed to the installed
// handler with a device error word and a critical-error code, as DOS reported
// them; the handler only records it and the call returns its failure.
#pragma once

#include <cstdint>

namespace korvex::platform {

// Critical-error codes used on this platform.
namespace critical {
constexpr uint16_t kWriteProtected = 0;
constexpr uint16_t kNotReady = 2;
constexpr uint16_t kWriteFault = 10;
constexpr uint16_t kReadFault = 11;
constexpr uint16_t kGeneralFailure = 12;
}  // namespace critical

using CriticalErrorHandler = void (*)(int16_t deviceError, uint16_t errorCode,
                                      const void* deviceHeader);

void setCriticalErrorHandler(CriticalErrorHandler handler);

// Called by the file layer when errno names a device failure.
void raiseCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader);

}  // namespace korvex::platform
