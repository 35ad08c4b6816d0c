#include "platform/files/files.h"

#include <type_traits>

namespace korvex::platform {

namespace {

// The process's own file layer is there from before the first call to after
// the last (a handle held in a function's static closes through it at exit).
static_assert(std::is_trivially_destructible_v<Files>);

Files& processFiles() {
    static Files own;
    return own;
}

// The file layer in use is the process's, as the current directory and the
// descriptors it works on are (files.h): the one mutable namespace-scope
// object of the file layer. Null while the process's own is in use.
Files* g_inUse = nullptr;

}  // namespace

void Files::raiseCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader) {
    critical_.occurred = 1;
    critical_.deviceError = deviceError;
    critical_.errorCode = errorCode;
    critical_.deviceHeader = deviceHeader;
}

void Files::recordFailure(DosError error, int errnoValue) {
    lastError_ = error;
    lastErrno_ = errnoValue;
    ++failures_;
}

void Files::recordSuccess() {
    lastError_ = DosError::None;
    lastErrno_ = 0;
}

Files& files() {
    return g_inUse != nullptr ? *g_inUse : processFiles();
}

FilesInUse::FilesInUse(Files& files) : previous_(g_inUse) {
    g_inUse = &files;
}

FilesInUse::~FilesInUse() {
    g_inUse = previous_;
}

}  // namespace korvex::platform
