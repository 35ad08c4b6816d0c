// The file layer of a run: the file system its calls go to, the disk-error
// prompt asked after a device failure, the record of the last device failure
// and the outcome of the last call. Whoever runs the program (app/ for the
// screens, the command session for a command word, a test for its case) owns
// one and puts it in use for as long as it runs; the file calls (dos_file.h,
// staged_file.h, disk_call.h) work on the one in use.
//
// The file layer in use is one per process, not one per caller: the names it
// is given are looked up in the process's current directory and its handles
// are the process's descriptors, both shared by everything the process runs.
// Until a run puts its own in place, the process's own is in use: the
// system's file system, nobody to ask about a device failure.
#pragma once

#include <cstdint>

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"
#include "platform/files/file_system.h"

namespace korvex::platform {

// The question put to the user about the failure in criticalError(). The
// program's is a dialog on the run's screen (ui/disk_error_dialog.h).
class DiskErrorPrompt {
  public:
    // reportOnly 0: Retry and Cancel; 1: Cancel only. Returns 0 for Retry, 1
    // for Cancel.
    virtual int16_t ask(int16_t reportOnly) = 0;

  protected:
    // Never owned through this interface.
    ~DiskErrorPrompt() = default;
};

class Files {
  public:
    // The system's file system unless another is given; nobody asked unless
    // a prompt is given (which must outlive its use).
    explicit Files(FileSystem& onSystem = systemFileSystem(), DiskErrorPrompt* asking = nullptr)
        : system_(&onSystem), prompt_(asking) {}
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    FileSystem& system() const { return *system_; }
    // Another file system from the next call on (a test's double). The one
    // given must outlive its use.
    void useSystem(FileSystem& another) { system_ = &another; }

    DiskErrorPrompt* prompt() const { return prompt_; }
    // Set once, by the start-up that draws the dialog; nullptr asks nobody.
    void setPrompt(DiskErrorPrompt* asking) { prompt_ = asking; }

    CriticalErrorRecord& criticalError() { return critical_; }
    // Records a device failure: what the file layer does when errno names one.
    void raiseCriticalError(int16_t deviceError, uint16_t errorCode, const void* deviceHeader);

    DosError lastError() const { return lastError_; }
    int lastErrno() const { return lastErrno_; }
    long failureCount() const { return failures_; }
    // The outcome of a call: a failure counts; a success clears the error.
    void recordFailure(DosError error, int errnoValue);
    void recordSuccess();

    // A number for a temporary's name, new with every call.
    unsigned nextTemporaryNumber() { return ++temporaries_; }

  private:
    FileSystem* system_;
    DiskErrorPrompt* prompt_;
    CriticalErrorRecord critical_;
    DosError lastError_ = DosError::None;
    int lastErrno_ = 0;
    long failures_ = 0;
    unsigned temporaries_ = 0;
};

// The file layer in use.
Files& files();

// Puts a run's file layer in use for as long as it lives, and the one before
// back when it goes. Nested scopes end in the reverse order.
class FilesInUse {
  public:
    explicit FilesInUse(Files& files);
    ~FilesInUse();
    FilesInUse(const FilesInUse&) = delete;
    FilesInUse& operator=(const FilesInUse&) = delete;

  private:
    Files* previous_;
};

}  // namespace korvex::platform
