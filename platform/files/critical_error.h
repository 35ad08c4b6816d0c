// Device failures reported by the file layer. A failed call whose cause is the
// device (not the file name or the access rights) records a device error word
// and a critical-error code, as DOS reported them, and returns its failure.
//
// The record of the last failure belongs to the file layer in use (files.h),
// so that file code at any layer can test it; disk_call.h runs file calls
// against it and asks the user what to do.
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

// The last device failure. occurred is set by raiseCriticalError and cleared
// by whoever starts a file call that is to be judged by it.
struct CriticalErrorRecord {
    uint16_t occurred = 0;
    int16_t deviceError = 0;  // low byte: drive (0 = A); negative: not a disk
    uint16_t errorCode = 0;   // low byte: critical-error code 0-15
    const void* deviceHeader = nullptr;
};

// The record of the file layer in use (files.h).
CriticalErrorRecord& criticalError();

// Records a device failure in the file layer in use; called by the file layer
// when errno names a device failure. Asks nobody anything.
void raiseCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader);

}  // namespace korvex::platform
