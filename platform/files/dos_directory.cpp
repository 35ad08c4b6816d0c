#include "platform/files/dos_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/files/dos_internal.h"
#include "platform/files/file_system.h"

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
    if (fd_ >= 0) fileSystem().close(fd_);
    fd_ = -1;
}

DirectoryHandle dosOpenCurrentDir() {
    // Held only as a place to open files in: no right to list it is needed.
    const int fd = fileSystem().openDirectory(".");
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
    FileSystem& fs = fileSystem();
    struct stat st {};
    if (fs.lookAtIn(dirFd, leaf, st)) return leaf;
    std::vector<std::string> names;
    if (!fs.listIn(dirFd, names)) return std::nullopt;
    std::optional<std::string> best;
    for (const std::string& entryName : names) {
        if (detail::equalsIgnoringCase(entryName, leaf) && (!best || entryName < *best)) {
            best = entryName;
        }
    }
    return best;
}

}  // namespace

FileHandle dosOpenOwnFileIn(const DirectoryHandle& dir, const std::string& name, OpenMode mode) {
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
    // Only a regular file is opened at all: opening a device acts on it (a
    // terminal can become the program's controlling terminal, a tape is
    // rewound) before any check of the descriptor could refuse it.
    FileSystem& fs = fileSystem();
    struct stat st {};
    if (fs.lookAtIn(dir.descriptor(), *found, st) && !S_ISREG(st.st_mode)) {
        detail::failWith(DosError::AccessDenied);
        return kNoFile;
    }
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | detail::accessFlags(mode);
    const int fd = fs.openAt(dir.descriptor(), *found, flags);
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
    if (!fs.examine(fd, st) || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid()) {
        fs.close(fd);
        detail::failWith(DosError::AccessDenied);
        return kNoFile;
    }
    if (!fs.setBlocking(fd)) {
        const int fcntlErr = errno;
        fs.close(fd);
        detail::failWithErrno(fcntlErr, DosOperation::Open);
        return kNoFile;
    }
    detail::succeed();
    return FileHandleAccess::adopt(fd);
}

}  // namespace korvex::platform
