#include "platform/files/disk_call.h"

namespace korvex::platform {

namespace {

DiskErrorPrompt g_prompt;

// A handle returned by an attempt that failed on its device is not the
// caller's to use.
void closeIfOpen(FileHandle& handle) {
    if (handle != kNoFile) dosClose(handle);
    handle = kNoFile;
}

}  // namespace

void setDiskErrorPrompt(DiskErrorPrompt prompt) {
    g_prompt = std::move(prompt);
}

DiskErrorPrompt diskErrorPrompt() {
    return g_prompt;
}

bool promptDiskError(OnDiskError how) {
    if (how == OnDiskError::kReportNothing || g_prompt == nullptr) return false;
    const int16_t reportOnly = how == OnDiskError::kCancelOnly ? 1 : 0;
    return g_prompt(reportOnly) == 0 && reportOnly == 0;
}

DiskResult<FileHandle> diskOpen(const std::string& name, OpenMode mode, OnDiskError how) {
    return diskCall(
        how, [&] { return dosOpen(name, mode); }, closeIfOpen);
}

DiskResult<FileHandle> diskOpenFound(const FindState* state, const FindData& found,
                                     OnDiskError how) {
    return diskCall(
        how, [&] { return dosOpenFound(state, found); }, closeIfOpen);
}

}  // namespace korvex::platform
