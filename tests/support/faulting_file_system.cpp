/*
 * Stands between the file layer and the system's file calls, so that a test can make one chosen
 * call fail or fall short. Each override adds to every_; those whose kind can be failed then ask
 * due, which adds to calls_ and decides whether the pending injection fires on this call. If not,
 * the call goes on to system_ unchanged. The free functions at the end reach one shared object,
 * which faultingFileSystem puts in place, so injections, reported kinds and counts carry over
 * between tests until cleared or reset.
 */
#include "tests/support/faulting_file_system.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/files.h"

namespace korvex::faults {

using platform::DosOperation;

namespace {

// The kind reported in place of st's own, unless it is 0.
void giveKind(struct stat& st, mode_t kind) {
    // Only the type bits change: a regular file of mode 0100644 given S_IFCHR (0020000) becomes
    // 0020644, with its permissions kept.
    if (kind != 0) st.st_mode = (st.st_mode & ~static_cast<mode_t>(S_IFMT)) | kind;
}

// A failed call: errno set, the result the system gives for a failure.
template <typename T>
T fail(int errnoValue, T result) {
    // Set last, after any real call the override has made, since that call may have changed errno
    // itself.
    errno = errnoValue;
    return result;
}

}  // namespace

void FaultingFileSystem::inject(const DosInjection& injection) {
    pending_ = true;
    injection_ = injection;
    // skip_ is the number of matching calls to let through: atCall 3 gives 2, and 1, 0 or a
    // negative value gives 0, the very next one.
    skip_ = injection.atCall < 1 ? 0 : injection.atCall - 1;
}

// due calls this when a failure fires, so firing also ends the reported kinds. The two call counts
// are left alone.
void FaultingFileSystem::clear() {
    pending_ = false;
    namedKind_ = 0;
    openedKind_ = 0;
    injection_ = DosInjection{};
    skip_ = 0;
}

// With onlyOn Read and atCall 2, an open passes without touching skip_, the first read takes it
// from 1 to 0, and the second read fires. calls_ goes up for all three, as it does with nothing
// pending.
bool FaultingFileSystem::due(DosOperation operation, int& errnoValue, long& shortCount) {
    ++calls_;
    shortCount = -1;
    if (!pending_) return false;
    if (injection_.onlyOn != DosOperation::Any && injection_.onlyOn != operation) return false;
    if (skip_ > 0) {
        --skip_;
        return false;
    }
    // Both values are copied out before clear, which puts injection_ back to its defaults.
    errnoValue = injection_.errnoValue;
    shortCount = injection_.shortCount;
    clear();
    return true;
}

// For calls that move no bytes: the short count is dropped and the call fails outright.
bool FaultingFileSystem::due(DosOperation operation, int& errnoValue) {
    long shortCount = -1;
    return due(operation, errnoValue, shortCount);
}

int FaultingFileSystem::open(const std::string& path, int flags) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Open, err)) return fail(err, -1);
    return system_.open(path, flags);
}

int FaultingFileSystem::create(const std::string& path, int flags, mode_t mode) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Create, err)) return fail(err, -1);
    return system_.create(path, flags, mode);
}

int FaultingFileSystem::openAt(int dirFd, const std::string& name, int flags) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Open, err)) return fail(err, -1);
    return system_.openAt(dirFd, name, flags);
}

int FaultingFileSystem::openDirectory(const std::string& path) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Directory, err)) return fail(err, -1);
    return system_.openDirectory(path);
}

long FaultingFileSystem::read(int fd, void* buffer, size_t count) noexcept {
    ++every_;
    int err = 0;
    long shortCount = -1;
    if (!due(DosOperation::Read, err, shortCount)) return system_.read(fd, buffer, count);
    // Without a short count the system is not called, so the buffer and the file position stay as
    // they were.
    if (shortCount < 0) return fail(err, -1L);
    // The bytes are really read even when a failure follows, so the file position moves on. Asked
    // for 4096 with a short count of 30, this reads 30; asked for 10, it reads 10.
    const long moved = system_.read(fd, buffer, std::min(count, static_cast<size_t>(shortCount)));
    // A real failure keeps the system's own errno; with err 0 the short transfer is returned as a
    // success.
    if (moved < 0 || err == 0) return moved;
    return fail(err, -1L);
}

long FaultingFileSystem::write(int fd, const void* buffer, size_t count, long& done) noexcept {
    ++every_;
    int err = 0;
    long shortCount = -1;
    // Zeroed first, so that a failure before any byte is written does not leave the caller's old
    // value in done.
    done = 0;
    if (!due(DosOperation::Write, err, shortCount)) return system_.write(fd, buffer, count, done);
    if (shortCount < 0) return fail(err, -1L);
    const long moved =
        system_.write(fd, buffer, std::min(count, static_cast<size_t>(shortCount)), done);
    if (moved < 0 || err == 0) return moved;
    // done keeps what the system's write put there, so the caller gets -1 along with the count of
    // bytes that reached the file.
    return fail(err, -1L);
}

// Has no done to fill: after a short count with an errno the caller sees only -1, though the bytes
// are in the file.
long FaultingFileSystem::writeAt(int fd, const void* buffer, size_t count, off_t offset) noexcept {
    ++every_;
    int err = 0;
    long shortCount = -1;
    if (!due(DosOperation::Write, err, shortCount)) {
        return system_.writeAt(fd, buffer, count, offset);
    }
    if (shortCount < 0) return fail(err, -1L);
    const long moved =
        system_.writeAt(fd, buffer, std::min(count, static_cast<size_t>(shortCount)), offset);
    if (moved < 0 || err == 0) return moved;
    return fail(err, -1L);
}

// Shares the Write kind, so syncs and writes use up the same atCall count in the order they are
// made.
bool FaultingFileSystem::sync(int fd) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Write, err)) return fail(err, false);
    return system_.sync(fd);
}

bool FaultingFileSystem::syncDirectory(const std::string& directory) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Write, err)) return fail(err, false);
    return system_.syncDirectory(directory);
}

off_t FaultingFileSystem::seek(int fd, off_t offset, int whence) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Seek, err)) return fail(err, off_t{-1});
    return system_.seek(fd, offset, whence);
}

// The descriptor is released even when the close is made to fail.
bool FaultingFileSystem::close(int fd) noexcept {
    ++every_;
    int err = 0;
    const bool failing = due(DosOperation::Close, err);
    // Runs whether or not the failure is due, so an injected one leaks no descriptor.
    const bool closed = system_.close(fd);
    return failing ? fail(err, false) : closed;
}

bool FaultingFileSystem::syncAndClose(int fd) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Close, err)) {
        // A failing call closes without syncing. It counts as one Close, not as a Write and a
        // Close.
        system_.close(fd);
        return fail(err, false);
    }
    return system_.syncAndClose(fd);
}

off_t FaultingFileSystem::length(int fd) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Length, err)) return fail(err, off_t{-1});
    return system_.length(fd);
}

bool FaultingFileSystem::modified(int fd, timespec& time) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::FileTime, err)) return fail(err, false);
    return system_.modified(fd, time);
}

bool FaultingFileSystem::setModified(int fd, const timespec& time) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::FileTime, err)) return fail(err, false);
    return system_.setModified(fd, time);
}

// The kind is replaced only after a successful look, so a real failure is reported as it is.
bool FaultingFileSystem::examine(int fd, struct stat& st) noexcept {
    ++every_;
    if (!system_.examine(fd, st)) return false;
    giveKind(st, openedKind_);
    return true;
}

// Never asks due, so no injection can land here, not even one for Any, and calls_ does not move.
bool FaultingFileSystem::setBlocking(int fd) noexcept {
    ++every_;
    return system_.setBlocking(fd);
}

bool FaultingFileSystem::truncate(int fd) noexcept {
    ++every_;
    return system_.truncate(fd);
}

bool FaultingFileSystem::setMode(int fd, mode_t mode) noexcept {
    ++every_;
    return system_.setMode(fd, mode);
}

// Gives the true kind: reportKind changes only lookAtIn and examine.
bool FaultingFileSystem::lookAt(const std::string& path, struct stat& st, bool follow) noexcept {
    ++every_;
    return system_.lookAt(path, st, follow);
}

bool FaultingFileSystem::lookAtIn(int dirFd, const std::string& name, struct stat& st) noexcept {
    ++every_;
    if (!system_.lookAtIn(dirFd, name, st)) return false;
    giveKind(st, namedKind_);
    return true;
}

bool FaultingFileSystem::writable(const std::string& path) noexcept {
    ++every_;
    return system_.writable(path);
}

bool FaultingFileSystem::list(const std::string& directory,
                              std::vector<std::string>& names) noexcept {
    ++every_;
    return system_.list(directory, names);
}

bool FaultingFileSystem::listIn(int dirFd, std::vector<std::string>& names) noexcept {
    ++every_;
    return system_.listIn(dirFd, names);
}

// Find covers this call, examineEntry and examineFound together, so atCall runs across the three.
bool FaultingFileSystem::searchNames(const std::string& directory,
                                     std::vector<platform::DirectoryEntry>& entries) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Find, err)) return fail(err, false);
    return system_.searchNames(directory, entries);
}

bool FaultingFileSystem::examineEntry(int dirFd, const std::string& name,
                                      struct stat& st) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Find, err)) return fail(err, false);
    return system_.examineEntry(dirFd, name, st);
}

// Unlike examine, this can be made to fail and ignores the kind set by reportKind.
bool FaultingFileSystem::examineFound(int fd, struct stat& st) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Find, err)) return fail(err, false);
    return system_.examineFound(fd, st);
}

bool FaultingFileSystem::currentDirectory(std::string& path) noexcept {
    ++every_;
    return system_.currentDirectory(path);
}

bool FaultingFileSystem::changeDirectory(const std::string& path) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Directory, err)) return fail(err, false);
    return system_.changeDirectory(path);
}

bool FaultingFileSystem::makeDirectory(const std::string& path, mode_t mode) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Directory, err)) return fail(err, false);
    return system_.makeDirectory(path, mode);
}

bool FaultingFileSystem::remove(const std::string& path) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Delete, err)) return fail(err, false);
    return system_.remove(path);
}

void FaultingFileSystem::discard(const std::string& path) noexcept {
    ++every_;
    system_.discard(path);
}

// An injected failure returns before the system is asked, so neither name changes on disk; the two
// renames below work alike.
bool FaultingFileSystem::link(const std::string& from, const std::string& to) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Place, err)) return fail(err, false);
    return system_.link(from, to);
}

bool FaultingFileSystem::rename(const std::string& from, const std::string& to) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Place, err)) return fail(err, false);
    return system_.rename(from, to);
}

bool FaultingFileSystem::renameExclusively(const std::string& from,
                                           const std::string& to) noexcept {
    ++every_;
    int err = 0;
    if (due(DosOperation::Place, err)) return fail(err, false);
    return system_.renameExclusively(from, to);
}

FaultingFileSystem& faultingFileSystem() {
    // Never destroyed, so that no file call at the program's exit finds it gone.
    static auto* const faulting = new FaultingFileSystem;
    // Installs the double again if another file system has taken its place, and otherwise leaves
    // the file layer alone.
    if (&platform::fileSystem() != faulting) platform::files().useSystem(*faulting);
    return *faulting;
}

void dosInjectFailure(int errnoValue, DosOperation onlyOn, int skip) {
    // A skip of 2 becomes atCall 3, which inject turns back into two calls let through; a negative
    // skip counts as 0.
    dosInject(DosInjection{errnoValue, onlyOn, skip < 0 ? 1 : skip + 1, -1});
}

void dosInject(const DosInjection& injection) {
    faultingFileSystem().inject(injection);
}

void dosReportKind(mode_t named, mode_t opened) {
    faultingFileSystem().reportKind(named, opened);
}

void dosClearInjectedFailure() {
    faultingFileSystem().clear();
}

bool dosInjectionPending() {
    return faultingFileSystem().pending();
}

// Calls made before the double was first put in place went past it and are not in this count.
long dosCallCount() {
    return faultingFileSystem().callCount();
}

// Clears both totals but not a pending failure or its place in the count.
void dosResetCallCount() {
    faultingFileSystem().resetCallCount();
}

// An open, a lookAt and a read give 3 here and 2 from dosCallCount.
long dosSystemCallCount() {
    return faultingFileSystem().everyCallCount();
}

}  // namespace korvex::faults
