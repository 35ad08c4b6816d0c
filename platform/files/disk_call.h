// Running a file call under the critical-error convention.
//
// A file call (dos_file.h) that fails on its device records the failure in
// platform::criticalError() before it returns. Whether the user is then asked,
// and what may be asked, depends on the call:
//
//   kRetryOrCancel  after an open, a create or a directory search: the prompt
//                   offers Retry (highlighted first) and Cancel; Retry runs
//                   the call again, as often as the user asks.
//   kCancelOnly     after a read, write, seek, length or close: the prompt
//                   offers Cancel only; the call is not repeated.
//   kReportNothing  nobody is asked (the configuration file, or a caller that
//                   runs several calls and asks once afterwards with
//                   promptDiskError).
//
// Use diskCall for every file call whose device failure matters, instead of
// clearing and testing the flag by hand:
//
//   auto opened = platform::diskOpen(name, platform::OpenMode::Read);
//   if (opened.cancelled) return status::kDiskError;   // the user cancelled
//   if (opened.value == platform::kNoFile) return status::kCantOpen;
//   platform::FileHandle& h = opened.value;             // closed when it goes
//
//   const auto got = platform::diskCall(platform::OnDiskError::kCancelOnly,
//                                       [&] { return platform::dosRead(h, buf, n); });
//   if (got.cancelled) return status::kDiskError;
//
// The prompt itself is the program's disk-error dialog, given to the file
// layer in use (files.h) at start-up; the file code that calls these helpers
// never draws anything. Without a prompt every device failure counts as
// cancelled.
//
// All of this runs on the program's one thread; nothing here is reentrant.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"
#include "platform/files/files.h"

namespace korvex::platform {

enum class OnDiskError { kRetryOrCancel, kCancelOnly, kReportNothing };

// Asks the prompt of the file layer in use about the failure now in
// criticalError() as `how` says. True only when
// the user chose Retry under kRetryOrCancel; kReportNothing asks nothing and
// gives false. For callers that ran their calls with kReportNothing and
// report the failure once, after tidying up.
bool promptDiskError(OnDiskError how);

// What a call under the convention gave.
template <typename T>
struct DiskResult {
    // The result of the last attempt. After a device failure it is whatever
    // the call returned then (and `discard` has already been run on it).
    T value{};
    // True when a device failure ended the call: the user cancelled (or was
    // offered nothing but Cancel), or under kReportNothing the failure was
    // recorded and nobody was asked. The caller gives up on the file; the
    // flag in criticalError() is left set.
    bool cancelled = false;
};

// Runs call() with criticalError().occurred cleared first. When the flag is set
// afterwards the call counts as failed on its device: discard(value) undoes
// what the failed attempt left behind (a handle that was opened after all),
// then the user is asked as `how` says, and under kRetryOrCancel a Retry
// starts over. Without a device failure the result is {value, false}, even
// when the call failed in an ordinary way (no such file, disk full): those
// failures are the caller's to judge from value.
template <typename Call, typename Discard>
auto diskCall(OnDiskError how, Call&& call, Discard&& discard)
    -> DiskResult<std::invoke_result_t<Call&>> {
    for (;;) {
        CriticalErrorRecord& failure = criticalError();
        failure.occurred = 0;
        DiskResult<std::invoke_result_t<Call&>> result{call(), false};
        if (failure.occurred == 0) return result;
        discard(result.value);
        if (how == OnDiskError::kRetryOrCancel && promptDiskError(how)) continue;
        if (how == OnDiskError::kCancelOnly) promptDiskError(how);
        result.cancelled = true;
        return result;
    }
}

// diskCall with nothing to undo after a failed attempt.
template <typename Call>
auto diskCall(OnDiskError how, Call&& call) -> DiskResult<std::invoke_result_t<Call&>> {
    return diskCall(how, std::forward<Call>(call), [](const auto&) {});
}

// dosOpen under the convention (Retry and Cancel unless told otherwise). A
// handle that came back from an attempt that failed on its device is closed;
// when cancelled, value is kNoFile.
DiskResult<FileHandle> diskOpen(const std::string& name, OpenMode mode,
                                OnDiskError how = OnDiskError::kRetryOrCancel);
// dosOpenFound under the convention, in the same way.
DiskResult<FileHandle> diskOpenFound(FindState* state, const FindData& found, OnDiskError how);

}  // namespace korvex::platform
