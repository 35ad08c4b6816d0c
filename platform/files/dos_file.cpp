// File handles are the system's descriptors. Every call records its outcome
// for dosLastError() and reports device failures through the critical-error
// handler before it returns.
#include "platform/files/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "platform/files/dos_internal.h"
#include "platform/files/file_system.h"

namespace korvex::platform {

FileHandle::~FileHandle() {
    if (fd_ >= 0) {
        // The close may overwrite errno. It is put back so that a handle going out of scope on an
        // error path does not change the error its caller is about to read.
        const int err = errno;
        fileSystem().close(fd_);
        errno = err;
    }
}

// The source is left at -1, so only one of the two handles ever closes the descriptor.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this test a move onto itself would hand the descriptor to old, which would close it
    // while fd_ still named it.
    if (this != &other) {
        // old takes over what this handle held and closes it at the end of the block. With 5 here
        // and 7 in other: old holds 5, fd_ becomes 7, other becomes -1, then 5 is closed quietly.
        FileHandle old(fd_);
        fd_ = other.release();
    }
    return *this;
}

// Gives the descriptor up without closing it: whoever calls this must close it or adopt it. A
// second call gives -1.
int FileHandle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

// Reads errno itself, so it must be called straight after the failed call, before anything else
// can change errno.
FileHandle failed(DosOperation operation) {
    detail::failWithErrno(errno, operation);
    return kNoFile;
}

// Every open is made without waiting, so that a FIFO or a device in a file's
// place cannot hold the program; only a regular file is kept, and it is then
// switched back to ordinary blocking reads and writes. Anything else is
// closed and refused as a name that opened something other than a file.
bool keepRegularFile(int fd) {
    // When this returns false the descriptor is already closed and the failure recorded, so
    // callers only return kNoFile. When it returns true the descriptor is still the caller's to
    // adopt or close.
    FileSystem& fs = fileSystem();
    // Starts zeroed because st_mode is read below even when examine fails.
    struct stat st {};
    if (!fs.examine(fd, st) || !S_ISREG(st.st_mode)) {
        fs.close(fd);
        // A directory is said to be one, as the system says when it is
        // opened to be written.
        detail::failWith(DosError::AccessDenied, S_ISDIR(st.st_mode) ? EISDIR : 0);
        return false;
    }
    if (!fs.setBlocking(fd)) {
        // Kept before the close, which could replace the reason setBlocking failed.
        const int err = errno;
        fs.close(fd);
        detail::failWithErrno(err, DosOperation::Open);
        return false;
    }
    return true;
}

}  // namespace

namespace detail {

int accessFlags(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read:
            return O_RDONLY;
        case OpenMode::Write:
            return O_WRONLY;
        case OpenMode::ReadWrite:
            // Shares the return after the switch, so that the function returns a value on every
            // path.
            break;
    }
    return O_RDWR;
}

}  // namespace detail

FileHandle dosOpen(const std::string& name, OpenMode mode) {
    const int flags = O_CLOEXEC | O_NONBLOCK | detail::accessFlags(mode);
    // When no entry matches, the name is tried as given, so that the failure reported is the
    // system's own for that name.
    const std::string path = detail::findCaseBlind(name).value_or(name);
    const int fd = fileSystem().open(path, flags);
    if (fd < 0 && errno == ENXIO) {
        // A FIFO without a reader opened to write, or a device that is not
        // there: either way not a file.
        detail::failWith(DosError::AccessDenied);
        return kNoFile;
    }
    if (fd < 0) return failed(DosOperation::Open);
    if (!keepRegularFile(fd)) return kNoFile;
    detail::succeed();
    return FileHandleAccess::adopt(fd);
}

FileHandle dosCreate(const std::string& name, bool exclusive) {
    FileSystem& fs = fileSystem();
    const auto existing = detail::findCaseBlind(name);
    // O_EXCL alone would not do: on a case-sensitive disk it lets "save.dat" be made beside
    // "SAVE.DAT".
    if (existing && exclusive) {
        detail::failWith(DosError::FileExists);
        return kNoFile;
    }
    int fd;
    // The existing file keeps the case its name has on disk. O_CREAT is left out, so a file
    // removed since the lookup makes the call fail instead of being made anew.
    if (existing) {
        // Cut to nothing only once it is known to be a regular file.
        fd = fs.create(*existing, O_RDWR | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0) return failed(DosOperation::Create);
        if (!keepRegularFile(fd)) return kNoFile;
        if (!fs.truncate(fd)) {
            // No handle owns fd yet, so it is closed by hand, with the errno of the truncate saved
            // first.
            const int err = errno;
            fs.close(fd);
            detail::failWithErrno(err, DosOperation::Create);
            return kNoFile;
        }
    } else {
        // O_EXCL holds for calls without exclusive too: a file that took this exact name after the
        // lookup makes the call fail and is not cut. What this makes is a new regular file, so
        // keepRegularFile is not needed.
        fd = fs.create(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0) return failed(DosOperation::Create);
    }
    detail::succeed();
    return FileHandleAccess::adopt(fd);
}

long dosRead(const FileHandle& h, void* buffer, long count) {
    // Tested before the cast: -1 as a size_t would be the largest size there is. A count of 0
    // passes.
    if (count < 0) {
        detail::failWithErrno(EINVAL, DosOperation::Read);
        return -1;
    }
    const long done = fileSystem().read(h.descriptor(), buffer, static_cast<size_t>(count));
    if (done < 0) {
        detail::failWithErrno(errno, DosOperation::Read);
        return -1;
    }
    // Fewer bytes than asked for, or none, is still a success; the caller has to compare the
    // result with count.
    detail::succeed();
    return done;
}

long dosWrite(const FileHandle& h, const void* buffer, long count) {
    if (count < 0) {
        detail::failWithErrno(EINVAL, DosOperation::Write);
        return -1;
    }
    // Filled by write apart from its result, so the progress made before a failure is known. If
    // the disk fills after 600 of 1000 bytes, the call returns 600 with DiskFull as the last
    // error; on other failures the partial count is dropped for -1.
    long done = 0;
    if (fileSystem().write(h.descriptor(), buffer, static_cast<size_t>(count), done) < 0) {
        // A full disk is not an error of the call: the count written tells it.
        if (errno == ENOSPC || errno == EDQUOT) {
            detail::failWith(DosError::DiskFull);
            return done;
        }
        detail::failWithErrno(errno, DosOperation::Write);
        return -1;
    }
    detail::succeed();
    return done;
}

long dosWriteAt(const FileHandle& h, const void* buffer, long count, long offset) {
    if (count < 0 || offset < 0) {
        detail::failWithErrno(EINVAL, DosOperation::Write);
        return -1;
    }
    const long n = fileSystem().writeAt(h.descriptor(), buffer, static_cast<size_t>(count),
                                        static_cast<off_t>(offset));
    if (n < 0) {
        if (errno == ENOSPC || errno == EDQUOT) {
            detail::failWith(DosError::DiskFull);
            // A single write that failed took nothing, so there is no partial count to give as in
            // dosWrite.
            return 0;
        }
        detail::failWithErrno(errno, DosOperation::Write);
        return -1;
    }
    detail::succeed();
    return n;
}

bool dosSync(const FileHandle& h) {
    if (!fileSystem().sync(h.descriptor())) {
        detail::failWithErrno(errno, DosOperation::Write);
        return false;
    }
    detail::succeed();
    return true;
}

long dosSeek(const FileHandle& h, long offset, SeekFrom from) {
    int whence = SEEK_SET;
    if (from == SeekFrom::Current) whence = SEEK_CUR;
    if (from == SeekFrom::End) whence = SEEK_END;
    const off_t position = fileSystem().seek(h.descriptor(), static_cast<off_t>(offset), whence);
    if (position < 0) {
        detail::failWithErrno(errno, DosOperation::Seek);
        return -1;
    }
    // off_t can be wider than long: with a 32-bit long, position 2147483648 would not fit in the
    // result.
    if (position > LONG_MAX) {
        detail::failWithErrno(EOVERFLOW, DosOperation::Seek);
        return -1;
    }
    detail::succeed();
    return static_cast<long>(position);
}

long dosFileLength(const FileHandle& h) {
    const off_t length = fileSystem().length(h.descriptor());
    if (length < 0) {
        detail::failWithErrno(errno, DosOperation::Length);
        return -1;
    }
    detail::succeed();
    return static_cast<long>(length);
}

bool dosClose(FileHandle& h) {
    // A second dosClose on the same handle ends here with EBADF and never reaches the system.
    if (!h.isOpen()) {
        detail::failWithErrno(EBADF, DosOperation::Close);
        return false;
    }
    // The handle lets go before the result is known. Its destructor then cannot close the same
    // number again, which by that time may belong to another file.
    if (!fileSystem().close(FileHandleAccess::release(h))) {
        detail::failWithErrno(errno, DosOperation::Close);
        return false;
    }
    detail::succeed();
    return true;
}

bool dosFileReadOnly(const FileHandle& h) {
    struct stat st {};
    if (!fileSystem().examine(h.descriptor(), st)) return true;
    // Tests the bits themselves, not what this user may do: 0444 is read-only, while 0644 is not,
    // even for a user who is not the owner.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool dosGetFileTime(const FileHandle& h, FileTime& time) {
    timespec modified{};
    if (!fileSystem().modified(h.descriptor(), modified)) {
        detail::failWithErrno(errno, DosOperation::FileTime);
        return false;
    }
    // Reached only on success, so time keeps its old value when the call fails.
    time.seconds = modified.tv_sec;
    time.nanoseconds = modified.tv_nsec;
    detail::succeed();
    return true;
}

bool dosSetFileTime(const FileHandle& h, const FileTime& time) {
    timespec modified{};
    modified.tv_sec = static_cast<time_t>(time.seconds);
    modified.tv_nsec = static_cast<long>(time.nanoseconds);
    if (!fileSystem().setModified(h.descriptor(), modified)) {
        detail::failWithErrno(errno, DosOperation::FileTime);
        return false;
    }
    detail::succeed();
    return true;
}

std::string dosGetCurrentDir() {
    std::string path;
    if (!fileSystem().currentDirectory(path)) {
        detail::failWithErrno(errno, DosOperation::Directory);
        // A new string rather than path, so that the result is empty whatever the failed call left
        // in path.
        return std::string();
    }
    detail::succeed();
    return path;
}

bool dosMakeDirs(const std::string& path) {
    if (path.empty()) {
        detail::failWith(DosError::PathNotFound);
        return false;
    }
    FileSystem& fs = fileSystem();
    // Each leading part in turn, then the whole: "/a/b/c" makes "/a", "/a/b",
    // "/a/b/c" where missing.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        // In the last round end is npos and substr gives the whole path. The search starts at 1,
        // so a leading '/' never makes an empty part; "a//b" gives "a", "a/" and "a//b", and the
        // second is found to exist already.
        const std::string part = path.substr(0, end);
        struct stat st {};
        if (!part.empty() && !(fs.lookAt(part, st, true) && S_ISDIR(st.st_mode))) {
            if (!fs.makeDirectory(part, 0777)) {
                const int err = errno;
                // Directories were passed over above, so the name is normally taken by something
                // else: for "/a/f/x" with a file at "/a/f", the second round ends here.
                if (err == EEXIST) {
                    detail::failWith(DosError::AccessDenied, err);
                } else {
                    detail::failWithErrno(err, DosOperation::Directory);
                    if (err == ENOENT) detail::failWith(DosError::PathNotFound, err);
                }
                // Directories made in earlier rounds stay.
                return false;
            }
        }
        if (end == std::string::npos) break;
    }
    detail::succeed();
    return true;
}

bool dosSetCurrentDir(const std::string& path) {
    if (path.empty()) {
        detail::failWith(DosError::PathNotFound);
        return false;
    }
    const std::string target = detail::findCaseBlind(path).value_or(path);
    if (!fileSystem().changeDirectory(target)) {
        // Saved because errno is needed again after failWithErrno, which may change it.
        const int err = errno;
        detail::failWithErrno(err, DosOperation::Directory);
        // Comes second so that PathNotFound replaces the error just recorded for ENOENT: what is
        // missing here is a directory, not a file.
        if (err == ENOENT) detail::failWith(DosError::PathNotFound, err);
        return false;
    }
    detail::succeed();
    return true;
}

}  // namespace korvex::platform
