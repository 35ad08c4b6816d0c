// Walking injected disk failures over every file call of an operation: for
// each kind of failure, the operation is run again and again with its 1st,
// 2nd, ... file call failing (faults::DosInjection), until the failure is no longer
// reached. After every run the test's check looks at the status and at what
// is on disk, and the walk checks that no descriptor was left open.
//
//   FaultWalkTally tally;
//   walkDiskFaults(tally, "store OVERWRITE",
//                  [&] { ...put the old files back... },
//                  [&] { return ...the operation...; },
//                  [&](const InjectedFault& f, int k, link::LinkStatus st) { ...; return ok; });
//
// A check returns true when everything it looked at was right (it reports
// what was not with EXPECT_...). A run whose check passes and that leaves as
// many descriptors open as it found counts as passed.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace korvex::testing {

struct InjectedFault {
    const char* what;
    faults::DosInjection injection;  // atCall is set by the walk
};

// Every errno on any call, and short transfers on the reads and writes: one
// byte or 30 bytes moved and then nothing said, a full disk, or a device
// error.
inline const std::vector<InjectedFault>& walkedFaults() {
    using platform::DosOperation;
    static const std::vector<InjectedFault> faults = {
        {"EIO", {EIO, DosOperation::Any, 1, -1}},
        {"EROFS", {EROFS, DosOperation::Any, 1, -1}},
        {"ENOSPC", {ENOSPC, DosOperation::Any, 1, -1}},
        {"ENOENT", {ENOENT, DosOperation::Any, 1, -1}},
        {"EACCES", {EACCES, DosOperation::Any, 1, -1}},
        {"EINTR", {EINTR, DosOperation::Any, 1, -1}},
        {"1-byte write", {0, DosOperation::Write, 1, 1}},
        {"30-byte write", {0, DosOperation::Write, 1, 30}},
        {"30-byte write, disk full", {ENOSPC, DosOperation::Write, 1, 30}},
        {"30-byte write, EIO", {EIO, DosOperation::Write, 1, 30}},
        {"1-byte read", {0, DosOperation::Read, 1, 1}},
        {"30-byte read, EIO", {EIO, DosOperation::Read, 1, 30}},
    };
    return faults;
}

struct FaultWalkTally {
    int tried = 0;
    int passed = 0;
};

// Descriptors open in this process.
inline int openDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int n = 0;
    while (readdir(dir) != nullptr) ++n;
    closedir(dir);
    return n;
}

using FaultCheck = std::function<bool(const InjectedFault& fault, int k, link::LinkStatus result)>;

// Runs the walk described above; prints the operation's figures.
inline void walkDiskFaults(FaultWalkTally& tally, const char* operation,
                           const std::function<void()>& prepare,
                           const std::function<link::LinkStatus()>& run, const FaultCheck& check) {
    int tried = 0;
    int passed = 0;
    for (const InjectedFault& fault : walkedFaults()) {
        for (int k = 1;; ++k) {
            SCOPED_TRACE(::testing::Message()
                         << operation << ": " << fault.what << " at call " << k);
            prepare();
            platform::criticalError() = {};
            faults::DosInjection injection = fault.injection;
            injection.atCall = k;
            const int descriptors = openDescriptors();
            faults::dosInject(injection);
            const link::LinkStatus result = run();
            const bool reached = !faults::dosInjectionPending();
            faults::dosClearInjectedFailure();
            if (!reached) break;
            ++tried;
            const bool ok = check(fault, k, result);
            const bool closed = openDescriptors() == descriptors;
            EXPECT_TRUE(closed) << "a descriptor was left open";
            if (ok && closed) ++passed;
            ASSERT_LT(k, 1000) << "the walk does not end";
        }
    }
    std::printf("fault walk: %s: %d injected faults tried, %d passed\n", operation, tried, passed);
    tally.tried += tried;
    tally.passed += passed;
}

}  // namespace korvex::testing
