/*
 * Carries out the file layer's requests as direct system calls. The implementing class has no
 * fields, so one process-wide object, handed out by systemFileSystem(), serves every caller, while
 * fileSystem() asks the file layer in use which implementation applies. Outcomes travel as a
 * return value plus errno, so where a cleanup call follows a failure, the first error is saved
 * before it and put back after. Descriptors opened here to list or sync a directory are closed
 * again before the call returns; those passed in stay the caller's.
 */
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <type_traits>

#include "platform/files/files.h"

namespace korvex::platform {

namespace {

// Reads all entry names of an open directory stream and closes it. False,
// with errno set, when reading failed.
bool readNames(DIR* dir, std::vector<std::string>& names) {
    names.clear();
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells the two apart,
        // so it has to be zero before each call.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        names.emplace_back(entry->d_name);
    }
    // Taken before closedir, which may set errno itself. After a failed read, names still holds
    // the entries that came before it.
    const int readError = errno;
    closedir(dir);
    if (readError != 0) {
        errno = readError;
        return false;
    }
    return true;
}

class SystemFileSystem final : public FileSystem {
  public:
    int open(const std::string& path, int flags) noexcept override {
        return ::open(path.c_str(), flags);
    }
    int create(const std::string& path, int flags, mode_t mode) noexcept override {
        return ::open(path.c_str(), flags, mode);
    }
    int openAt(int dirFd, const std::string& name, int flags) noexcept override {
        return ::openat(dirFd, name.c_str(), flags);
    }
    // An O_PATH descriptor cannot be read from; it serves as the base for openAt, lookAtIn, listIn
    // and examineEntry.
    int openDirectory(const std::string& path) noexcept override {
        return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    // Loops because one read(2) may return less than asked: for count 100, a file with 70 bytes
    // left gives 70, then 0, and the result is 70. An error after some bytes arrived still returns
    // -1, with the file position already moved past them.
    long read(int fd, void* buffer, size_t count) noexcept override {
        auto* bytes = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(fd, bytes + done, count - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (n == 0) break;  // end of file
            done += static_cast<size_t>(n);
        }
        return static_cast<long>(done);
    }
    long write(int fd, const void* buffer, size_t count, long& done) noexcept override {
        const auto* bytes = static_cast<const char*>(buffer);
        size_t written = 0;
        done = 0;
        while (written < count) {
            const ssize_t n = ::write(fd, bytes + written, count - written);
            if (n < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            written += static_cast<size_t>(n);
            // Updated every round so that a later failure leaves the true count: if 60 of 100
            // bytes go through and the next write fails, the result is -1 and done is 60.
            done = static_cast<long>(written);
        }
        return done;
    }
    // Leaves the descriptor's file position where it was. Only an interrupted call is repeated;
    // after a short count the caller has to go on from there.
    long writeAt(int fd, const void* buffer, size_t count, off_t offset) noexcept override {
        ssize_t n;
        do {
            n = ::pwrite(fd, buffer, count, offset);
        } while (n < 0 && errno == EINTR);
        return static_cast<long>(n);
    }
    bool sync(int fd) noexcept override { return ::fsync(fd) == 0; }
    bool syncDirectory(const std::string& directory) noexcept override {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int err = 0;
        // EINVAL and EROFS mean there is nothing here to sync, so they pass. Any other error skips
        // the fsync below and is kept in err, because close may overwrite errno.
        if (::syncfs(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
        if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
        ::close(fd);
        if (err == 0) return true;
        errno = err;
        return false;
    }
    off_t seek(int fd, off_t offset, int whence) noexcept override {
        return ::lseek(fd, offset, whence);
    }

    bool close(int fd) noexcept override {
        // After EINTR the descriptor is already gone on this system.
        return ::close(fd) == 0 || errno == EINTR;
    }
    bool syncAndClose(int fd) noexcept override {
        int err = 0;
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
        // The close runs even when fsync failed, or the descriptor would leak. The earlier error
        // wins: ENOSPC from fsync followed by EIO from close reports ENOSPC.
        if (::close(fd) != 0 && errno != EINTR && err == 0) err = errno;
        if (err == 0) return true;
        errno = err;
        return false;
    }

    off_t length(int fd) noexcept override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return -1;
        return st.st_size;
    }
    bool modified(int fd, timespec& time) noexcept override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return false;
        time = st.st_mtim;
        return true;
    }
    bool setModified(int fd, const timespec& time) noexcept override {
        timespec times[2]{};
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;  // the access time stays as it is
        times[1] = time;
        return ::futimens(fd, times) == 0;
    }
    bool examine(int fd, struct stat& st) noexcept override { return ::fstat(fd, &st) == 0; }
    bool setBlocking(int fd) noexcept override {
        const int flags = ::fcntl(fd, F_GETFL);
        // Writes back the flags just read, minus one, so that others such as O_APPEND survive. The
        // check for a negative value keeps a failed F_GETFL from being stored as flags.
        return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    bool truncate(int fd) noexcept override { return ::ftruncate(fd, 0) == 0; }
    bool setMode(int fd, mode_t mode) noexcept override { return ::fchmod(fd, mode) == 0; }

    bool lookAt(const std::string& path, struct stat& st, bool follow) noexcept override {
        return (follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0;
    }
    bool lookAtIn(int dirFd, const std::string& name, struct stat& st) noexcept override {
        return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    bool writable(const std::string& path) noexcept override {
        return ::access(path.c_str(), W_OK) == 0;
    }

    bool list(const std::string& directory, std::vector<std::string>& names) noexcept override {
        DIR* dir = ::opendir(directory.c_str());
        if (dir == nullptr) return false;
        return readNames(dir, names);
    }
    bool listIn(int dirFd, std::vector<std::string>& names) noexcept override {
        // Opens the directory anew because dirFd may be an O_PATH descriptor, which cannot be
        // listed, and because closedir closes the descriptor it was given. The caller's dirFd thus
        // stays open, with its position untouched.
        const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listFd < 0) return false;
        DIR* dir = ::fdopendir(listFd);
        if (dir == nullptr) {
            // Without a stream, listFd still belongs to this function; once fdopendir succeeds,
            // the closedir in readNames releases it.
            const int err = errno;
            ::close(listFd);
            errno = err;
            return false;
        }
        return readNames(dir, names);
    }
    bool examineEntry(int dirFd, const std::string& name, struct stat& st) noexcept override {
        return ::fstatat(dirFd, name.c_str(), &st, 0) == 0;
    }
    bool examineFound(int fd, struct stat& st) noexcept override { return ::fstat(fd, &st) == 0; }
    bool searchNames(const std::string& directory,
                     std::vector<DirectoryEntry>& entries) noexcept override {
        entries.clear();
        DIR* dir = ::opendir(directory.c_str());
        if (dir == nullptr) return false;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) break;
            // A directory entry gets false for both flags, a regular file true and false. A link
            // or an unrecorded kind gets false and true, which leaves it to examineEntry or
            // examineFound to settle.
            DirectoryEntry found{entry->d_name, entry->d_type == DT_REG,
                                 entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN};
            entries.push_back(std::move(found));
            errno = 0;
        }
        const int readError = errno;
        ::closedir(dir);
        if (readError != 0) {
            errno = readError;
            return false;
        }
        return true;
    }
    bool currentDirectory(std::string& path) noexcept override {
        std::vector<char> buffer(256);
        while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
            // ERANGE means the path did not fit, so the buffer doubles: 256, 512 and so on. The
            // last size tried is 2 MiB, the first above the limit; any other error ends the loop
            // at once.
            if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
            buffer.resize(buffer.size() * 2);
        }
        path = buffer.data();
        return true;
    }
    bool changeDirectory(const std::string& path) noexcept override {
        return ::chdir(path.c_str()) == 0;
    }
    bool makeDirectory(const std::string& path, mode_t mode) noexcept override {
        return ::mkdir(path.c_str(), mode) == 0;
    }

    bool remove(const std::string& path) noexcept override { return ::unlink(path.c_str()) == 0; }
    void discard(const std::string& path) noexcept override {
        // Tidying up usually follows a failure whose errno the caller has yet to read, so the
        // unlink must not disturb it; its own result is dropped.
        const int err = errno;
        ::unlink(path.c_str());
        errno = err;
    }
    bool link(const std::string& from, const std::string& to) noexcept override {
        return ::link(from.c_str(), to.c_str()) == 0;
    }
    bool rename(const std::string& from, const std::string& to) noexcept override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    bool renameExclusively(const std::string& from, const std::string& to) noexcept override {
        return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    }
};

}  // namespace

// Nothing to destroy, so the system's file system is still there at exit,
// when handles held in globals close through it.
static_assert(std::is_trivially_destructible_v<SystemFileSystem>);

FileSystem& systemFileSystem() {
    static SystemFileSystem system;
    return system;
}

// Looked up on every call, so a change of file layer or of its system applies from the next call;
// a reference kept across such a change still leads to the earlier one.
FileSystem& fileSystem() {
    return files().system();
}

}  // namespace korvex::platform
