// File handles are the system's descriptors. Every call records its outcome
// for dosLastError() and reports device failures through the critical-error
// handler before it returns.
#include "platform/files/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/files/dos_internal.h"

namespace korvex::platform {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

// Fails the call with an injected errno when one is due.
bool injected(DosOperation operation) {
    int err = 0;
    if (!detail::takeInjectedFailure(operation, err)) return false;
    detail::failWithErrno(err, operation);
    return true;
}

FileHandle failed(DosOperation operation) {
    detail::failWithErrno(errno, operation);
    return kNoFile;
}

// Every open is made without waiting, so that a FIFO or a device in a file's
// place cannot hold the program; only a regular file is kept, and it is then
// switched back to ordinary blocking reads and writes. Anything else is
// closed and refused as a name that opened something other than a file.
bool keepRegularFile(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        detail::failWith(DosError::AccessDenied);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        close(fd);
        detail::failWithErrno(err, DosOperation::Open);
        return false;
    }
    return true;
}

}  // namespace

FileHandle dosOpen(const std::string& name, OpenMode mode) {
    if (injected(DosOperation::Open)) return kNoFile;
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::Write:
            flags |= O_WRONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    const std::string path = detail::findCaseBlind(name).value_or(name);
    const int fd = open(path.c_str(), flags);
    if (fd < 0 && errno == ENXIO) {
        // A FIFO without a reader opened to write, or a device that is not
        // there: either way not a file.
        detail::failWith(DosError::AccessDenied);
        return kNoFile;
    }
    if (fd < 0) return failed(DosOperation::Open);
    if (!keepRegularFile(fd)) return kNoFile;
    detail::succeed();
    return fd;
}

FileHandle dosCreate(const std::string& name, bool exclusive) {
    if (injected(DosOperation::Create)) return kNoFile;
    const auto existing = detail::findCaseBlind(name);
    if (existing && exclusive) {
        detail::failWith(DosError::FileExists);
        return kNoFile;
    }
    int fd;
    if (existing) {
        // Cut to nothing only once it is known to be a regular file.
        fd = open(existing->c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return failed(DosOperation::Create);
        if (!keepRegularFile(fd)) return kNoFile;
        if (ftruncate(fd, 0) != 0) {
            const int err = errno;
            close(fd);
            detail::failWithErrno(err, DosOperation::Create);
            return kNoFile;
        }
    } else {
        fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0) return failed(DosOperation::Create);
    }
    detail::succeed();
    return fd;
}

namespace {

// The outcome of an injected short count once `moved` bytes went through.
long shortTransfer(long moved, int err, DosOperation operation) {
    if (err == 0) {
        detail::succeed();
        return moved;
    }
    if (err == ENOSPC || err == EDQUOT) {
        detail::failWith(DosError::DiskFull);
        return moved;
    }
    detail::failWithErrno(err, operation);
    return -1;
}

// Reads up to count bytes, through interruptions, until the end of the file.
// The bytes read, or -1 with errno set.
long readAll(FileHandle h, char* bytes, long count) {
    long done = 0;
    while (done < count) {
        const ssize_t n = read(h, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;  // end of file
        done += n;
    }
    return done;
}

// Writes count bytes, through interruptions. The bytes written; on a failure
// of the system call, done is what went through and the result is -1 with
// errno set.
long writeAll(FileHandle h, const char* bytes, long count, long& done) {
    done = 0;
    while (done < count) {
        const ssize_t n = write(h, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += n;
    }
    return done;
}

}  // namespace

long dosRead(FileHandle h, void* buffer, long count) {
    int err = 0;
    long shortCount = -1;
    const bool forced = detail::takeInjectedFailure(DosOperation::Read, err, shortCount);
    if (forced && shortCount < 0) {
        detail::failWithErrno(err, DosOperation::Read);
        return -1;
    }
    if (count < 0) {
        detail::failWithErrno(EINVAL, DosOperation::Read);
        return -1;
    }
    auto* bytes = static_cast<char*>(buffer);
    const long wanted = forced ? std::min(count, shortCount) : count;
    const long done = readAll(h, bytes, wanted);
    if (done < 0) {
        detail::failWithErrno(errno, DosOperation::Read);
        return -1;
    }
    if (forced) return shortTransfer(done, err, DosOperation::Read);
    detail::succeed();
    return done;
}

long dosWrite(FileHandle h, const void* buffer, long count) {
    int err = 0;
    long shortCount = -1;
    const bool forced = detail::takeInjectedFailure(DosOperation::Write, err, shortCount);
    if (forced && shortCount < 0) {
        detail::failWithErrno(err, DosOperation::Write);
        // A full disk is not an error of the call: the count written tells it.
        return dosLastError() == DosError::DiskFull ? 0 : -1;
    }
    if (count < 0) {
        detail::failWithErrno(EINVAL, DosOperation::Write);
        return -1;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    const long wanted = forced ? std::min(count, shortCount) : count;
    long done = 0;
    if (writeAll(h, bytes, wanted, done) < 0) {
        if (errno == ENOSPC || errno == EDQUOT) {
            detail::failWith(DosError::DiskFull);
            return done;
        }
        detail::failWithErrno(errno, DosOperation::Write);
        return -1;
    }
    if (forced) return shortTransfer(done, err, DosOperation::Write);
    detail::succeed();
    return done;
}

long dosWriteAt(FileHandle h, const void* buffer, long count, long offset) {
    int err = 0;
    long shortCount = -1;
    const bool forced = detail::takeInjectedFailure(DosOperation::Write, err, shortCount);
    if (forced && shortCount < 0) {
        detail::failWithErrno(err, DosOperation::Write);
        return dosLastError() == DosError::DiskFull ? 0 : -1;
    }
    if (count < 0 || offset < 0) {
        detail::failWithErrno(EINVAL, DosOperation::Write);
        return -1;
    }
    const long wanted = forced ? std::min(count, shortCount) : count;
    ssize_t n;
    do {
        n = pwrite(h, buffer, static_cast<size_t>(wanted), static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == ENOSPC || errno == EDQUOT) {
            detail::failWith(DosError::DiskFull);
            return 0;
        }
        detail::failWithErrno(errno, DosOperation::Write);
        return -1;
    }
    if (forced) return shortTransfer(static_cast<long>(n), err, DosOperation::Write);
    detail::succeed();
    return static_cast<long>(n);
}

bool dosSync(FileHandle h) {
    if (injected(DosOperation::Write)) return false;
    if (fsync(h) != 0) {
        detail::failWithErrno(errno, DosOperation::Write);
        return false;
    }
    detail::succeed();
    return true;
}

long dosSeek(FileHandle h, long offset, SeekFrom from) {
    if (injected(DosOperation::Seek)) return -1;
    int whence = SEEK_SET;
    if (from == SeekFrom::Current) whence = SEEK_CUR;
    if (from == SeekFrom::End) whence = SEEK_END;
    const off_t position = lseek(h, static_cast<off_t>(offset), whence);
    if (position < 0) {
        detail::failWithErrno(errno, DosOperation::Seek);
        return -1;
    }
    if (position > LONG_MAX) {
        detail::failWithErrno(EOVERFLOW, DosOperation::Seek);
        return -1;
    }
    detail::succeed();
    return static_cast<long>(position);
}

long dosFileLength(FileHandle h) {
    if (injected(DosOperation::Length)) return -1;
    struct stat st {};
    if (fstat(h, &st) != 0) {
        detail::failWithErrno(errno, DosOperation::Length);
        return -1;
    }
    detail::succeed();
    return static_cast<long>(st.st_size);
}

bool dosClose(FileHandle h) {
    if (h == kNoFile) {
        detail::failWithErrno(EBADF, DosOperation::Close);
        return false;
    }
    int err = 0;
    const bool forced = detail::takeInjectedFailure(DosOperation::Close, err);
    // The handle is released even when the close reports a failure.
    if (close(h) != 0 && !forced) {
        err = errno;
        // After EINTR the descriptor is already gone on this system.
        if (err == EINTR) {
            detail::succeed();
            return true;
        }
        detail::failWithErrno(err, DosOperation::Close);
        return false;
    }
    if (forced) {
        detail::failWithErrno(err, DosOperation::Close);
        return false;
    }
    detail::succeed();
    return true;
}

bool dosFileReadOnly(FileHandle h) {
    struct stat st {};
    if (fstat(h, &st) != 0) return true;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool dosGetFileTime(FileHandle h, FileTime& time) {
    if (injected(DosOperation::FileTime)) return false;
    struct stat st {};
    if (fstat(h, &st) != 0) {
        detail::failWithErrno(errno, DosOperation::FileTime);
        return false;
    }
    time.seconds = st.st_mtim.tv_sec;
    time.nanoseconds = st.st_mtim.tv_nsec;
    detail::succeed();
    return true;
}

bool dosSetFileTime(FileHandle h, const FileTime& time) {
    if (injected(DosOperation::FileTime)) return false;
    struct timespec times[2]{};
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // the access time stays as it is
    times[1].tv_sec = static_cast<time_t>(time.seconds);
    times[1].tv_nsec = static_cast<long>(time.nanoseconds);
    if (futimens(h, times) != 0) {
        detail::failWithErrno(errno, DosOperation::FileTime);
        return false;
    }
    detail::succeed();
    return true;
}

bool dosDelete(const std::string& name) {
    if (injected(DosOperation::Delete)) return false;
    const std::string path = detail::findCaseBlind(name).value_or(name);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        detail::failWith(DosError::AccessDenied);
        return false;
    }
    if (unlink(path.c_str()) != 0) {
        detail::failWithErrno(errno, DosOperation::Delete);
        return false;
    }
    detail::succeed();
    return true;
}

std::string dosGetCurrentDir() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            detail::failWithErrno(errno, DosOperation::Directory);
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
    detail::succeed();
    return std::string(buffer.data());
}

bool dosSetCurrentDir(const std::string& path) {
    if (injected(DosOperation::Directory)) return false;
    if (path.empty()) {
        detail::failWith(DosError::PathNotFound);
        return false;
    }
    const std::string target = detail::findCaseBlind(path).value_or(path);
    if (chdir(target.c_str()) != 0) {
        const int err = errno;
        detail::failWithErrno(err, DosOperation::Directory);
        if (err == ENOENT) detail::failWith(DosError::PathNotFound, err);
        return false;
    }
    detail::succeed();
    return true;
}

char dosGetCurrentDrive() {
    return 'C';
}

bool dosSetCurrentDrive(int /*driveNumber*/) {
    detail::succeed();
    return true;
}

}  // namespace korvex::platform
