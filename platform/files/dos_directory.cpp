#include "platform/files/dos_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/files/dos_internal.h"

namespace korvex::platform {

DirectoryHandle::~DirectoryHandle() {
    close();
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void DirectoryHandle::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

DirectoryHandle dosOpenCurrentDir() {
    int err = 0;
    if (detail::takeInjectedFailure(DosOperation::Directory, err)) {
        detail::failWithErrno(err, DosOperation::Directory);
        return DirectoryHandle();
    }
    // Held only as a place to open files in: no right to list it is needed.
    const int fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        detail::failWithErrno(errno, DosOperation::Directory);
        return DirectoryHandle();
    }
    detail::succeed();
    return DirectoryHandle(fd);
}

namespace {

// The entry of dir whose name equals leaf without regard to case: leaf itself
// when it is there, else the first such entry in byte order, so that the
// choice does not depend on the directory's order.
std::optional<std::string> findInDirectory(int dirFd, const std::string& leaf) {
    struct stat st {};
    if (fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return leaf;
    const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return std::nullopt;
    DIR* listing = fdopendir(listFd);
    if (listing == nullptr) {
        ::close(listFd);
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* entry = readdir(listing)) {
        const std::string entryName = entry->d_name;
        if (detail::equalsIgnoringCase(entryName, leaf) && (!best || entryName < *best)) {
            best = entryName;
        }
    }
    closedir(listing);
    return best;
}

}  // namespace

FileHandle dosOpenOwnFileIn(const DirectoryHandle& dir, const std::string& name, OpenMode mode) {
    int err = 0;
    if (detail::takeInjectedFailure(DosOperation::Open, err)) {
        detail::failWithErrno(err, DosOperation::Open);
        return kNoFile;
    }
    if (!dir.isOpen() || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos) {
        detail::failWith(DosError::PathNotFound);
        return kNoFile;
    }
    const std::optional<std::string> found = findInDirectory(dir.descriptor(), name);
    if (!found) {
        detail::failWith(DosError::FileNotFound);
        return kNoFile;
    }
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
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
    const int fd = openat(dir.descriptor(), found->c_str(), flags);
    if (fd < 0) {
        // A symbolic link in the name's place is refused, not followed.
        if (errno == ELOOP || errno == ENXIO) {
            detail::failWith(DosError::AccessDenied);
        } else {
            detail::failWithErrno(errno, DosOperation::Open);
        }
        return kNoFile;
    }
    // What is checked is what was opened, so that nothing can be swapped in
    // between the check and the use.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid()) {
        ::close(fd);
        detail::failWith(DosError::AccessDenied);
        return kNoFile;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int fcntlErr = errno;
        ::close(fd);
        detail::failWithErrno(fcntlErr, DosOperation::Open);
        return kNoFile;
    }
    detail::succeed();
    return fd;
}

}  // namespace korvex::platform
