// Device failures reported by the file layer. A failed call whose cause is the
// device (not the file name or the access rights) is passed to the installed
// handler with a device error word and a critical-error code, as DOS reported
// them; the handler only records it and the call returns its failure.
//
// The record of the last failure lives here, beside the handler that fills
// it, so that file code at any layer can test it; disk_call.h runs file calls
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

// The last device failure. occurred is set by recordCriticalError and cleared
// by whoever starts a file call that is to be judged by it.
struct CriticalErrorRecord {
    uint16_t occurred = 0;
    int16_t deviceError = 0;  // low byte: drive (0 = A); negative: not a disk
    uint16_t errorCode = 0;   // low byte: critical-error code 0-15
    const void* deviceHeader = nullptr;
};

extern CriticalErrorRecord criticalError;

using CriticalErrorHandler = void (*)(int16_t deviceError, uint16_t errorCode,
                                      const void* deviceHeader);

// The handler installed from the start: fills criticalError; never asks the
// user anything.
void recordCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader);

// nullptr leaves device failures unrecorded.
void setCriticalErrorHandler(CriticalErrorHandler handler);

// Called by the file layer when errno names a device failure.
void raiseCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader);

// The record cleared and recordCriticalError installed, as at start-up.
void resetCriticalError();

}  // namespace korvex::platform
