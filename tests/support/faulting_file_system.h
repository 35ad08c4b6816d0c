// A file system for tests that does what the system's does, counts the calls
// the file layer makes of it, and makes the n-th call of a kind fail as if the
// system had returned an errno, or move fewer bytes than asked. It stands in
// for the system's once a test first injects a failure or counts calls, and
// stays in place for the rest of the test program: with nothing pending it
// only passes the calls on.
//
// The kinds are the file layer's operations (DosOperation): opening a file
// (Open), creating or cutting one (Create), reading (Read), writing, a
// positioned write and a sync (Write), seeking (Seek), the length (Length),
// the file time (FileTime), closing (Close), removing (Delete), opening or
// changing the current directory (Directory), the directory search, first
// and next (Find), and putting a staged file at its name (Place). What the
// layer only looks at to check a name or a descriptor (its kind, a case-blind
// lookup, the current directory's name) is passed on and not counted; so is
// tidying away a temporary.
//
//   faults::dosInjectFailure(EIO, platform::DosOperation::Read);  // next read
//   faults::dosInject({ENOSPC, platform::DosOperation::Write, 3, 10});
//   ... EXPECT_FALSE(faults::dosInjectionPending());
//   faults::dosClearInjectedFailure();
#pragma once

#include "platform/files/dos_file.h"
#include "platform/files/file_system.h"

namespace korvex::faults {

struct DosInjection {
    // What the call fails with. With a short count, 0 means the call simply
    // moves fewer bytes and succeeds.
    int errnoValue = 0;
    platform::DosOperation onlyOn = platform::DosOperation::Any;
    // The call that fails, counted from 1 over the calls of kind onlyOn (over
    // every counted call for Any) made after the injection.
    int atCall = 1;
    // Reads and writes only, when 0 or more: the call really moves this many
    // bytes (at most the count asked for) and then reports errnoValue as the
    // system would at that point: nothing for 0, the failure otherwise (for a
    // write, with the bytes that went through). A call of another kind fails
    // as without a short count.
    long shortCount = -1;
};

class FaultingFileSystem final : public platform::FileSystem {
  public:
    // One failure is pending at a time; a new injection replaces it.
    void inject(const DosInjection& injection);
    // Until clear, what the layer looks at is reported as of another kind
    // (S_IFCHR, S_IFIFO, ...) whatever it is, as a device in the file's
    // place would be: a name looked at (lookAtIn) as of kind named, a file
    // opened (examine) as of kind opened; 0 leaves the kind as it is. The
    // two differ for a file swapped between the look and the open.
    void reportKind(mode_t named, mode_t opened) {
        namedKind_ = named;
        openedKind_ = opened;
    }
    void clear();
    // True while the injected failure waits for its call.
    bool pending() const { return pending_; }
    long callCount() const { return calls_; }
    void resetCallCount() {
        calls_ = 0;
        every_ = 0;
    }
    // Every call since resetCallCount, counted kinds or not: the system calls
    // the file layer made.
    long everyCallCount() const { return every_; }

    int open(const std::string& path, int flags) noexcept override;
    int create(const std::string& path, int flags, mode_t mode) noexcept override;
    int openAt(int dirFd, const std::string& name, int flags) noexcept override;
    int openDirectory(const std::string& path) noexcept override;
    long read(int fd, void* buffer, size_t count) noexcept override;
    long write(int fd, const void* buffer, size_t count, long& done) noexcept override;
    long writeAt(int fd, const void* buffer, size_t count, off_t offset) noexcept override;
    bool sync(int fd) noexcept override;
    bool syncDirectory(const std::string& directory) noexcept override;
    off_t seek(int fd, off_t offset, int whence) noexcept override;
    bool close(int fd) noexcept override;
    bool syncAndClose(int fd) noexcept override;
    off_t length(int fd) noexcept override;
    bool modified(int fd, timespec& time) noexcept override;
    bool setModified(int fd, const timespec& time) noexcept override;
    bool examine(int fd, struct stat& st) noexcept override;
    bool setBlocking(int fd) noexcept override;
    bool truncate(int fd) noexcept override;
    bool setMode(int fd, mode_t mode) noexcept override;
    bool lookAt(const std::string& path, struct stat& st, bool follow) noexcept override;
    bool lookAtIn(int dirFd, const std::string& name, struct stat& st) noexcept override;
    bool writable(const std::string& path) noexcept override;
    bool list(const std::string& directory, std::vector<std::string>& names) noexcept override;
    bool listIn(int dirFd, std::vector<std::string>& names) noexcept override;
    bool examineEntry(int dirFd, const std::string& name, struct stat& st) noexcept override;
    bool examineFound(int fd, struct stat& st) noexcept override;
    bool searchNames(const std::string& directory,
                     std::vector<platform::DirectoryEntry>& entries) noexcept override;
    bool currentDirectory(std::string& path) noexcept override;
    bool changeDirectory(const std::string& path) noexcept override;
    bool makeDirectory(const std::string& path, mode_t mode) noexcept override;
    bool remove(const std::string& path) noexcept override;
    void discard(const std::string& path) noexcept override;
    bool link(const std::string& from, const std::string& to) noexcept override;
    bool rename(const std::string& from, const std::string& to) noexcept override;
    bool renameExclusively(const std::string& from, const std::string& to) noexcept override;

  private:
    // Counts a call of the kind; true, with errnoValue and shortCount set,
    // when it is the one to fail (the failure is then used up).
    bool due(platform::DosOperation operation, int& errnoValue, long& shortCount);
    bool due(platform::DosOperation operation, int& errnoValue);

    platform::FileSystem& system_ = platform::systemFileSystem();
    bool pending_ = false;
    mode_t namedKind_ = 0;
    mode_t openedKind_ = 0;
    DosInjection injection_;
    int skip_ = 0;  // matching calls still to let through
    long calls_ = 0;
    long every_ = 0;
};

// The one double of the test program, put in place on first use.
FaultingFileSystem& faultingFileSystem();

// The next call of the given kind (after `skip` calls of that kind have
// passed) fails with errnoValue: dosInject with atCall skip + 1 and no short
// count.
void dosInjectFailure(int errnoValue, platform::DosOperation onlyOn = platform::DosOperation::Any,
                      int skip = 0);
void dosInject(const DosInjection& injection);
// FaultingFileSystem::reportKind on the double; dosClearInjectedFailure ends it.
void dosReportKind(mode_t named, mode_t opened);
void dosClearInjectedFailure();
// True while an injected failure waits for its call: false once it has
// fired, so that a test walking k knows when k is past an operation's calls.
bool dosInjectionPending();
// The number of counted calls since the last dosResetCallCount, so that a
// test can learn how many calls an operation makes and then fail each of
// them in turn.
long dosCallCount();
void dosResetCallCount();
// Every call the file layer made of the file system since dosResetCallCount.
long dosSystemCallCount();

}  // namespace korvex::faults
