// The temporary is an ordinary file in the target's directory, so that
// putting it in place is a link or a rename within one file system: either
// the whole new file appears under the name, or nothing changes.
#include "platform/files/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "platform/files/dos_internal.h"
#include "platform/files/file_system.h"
#include "platform/files/files.h"

namespace korvex::platform {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as dosCreate does
constexpr int kTemporaryTries = 100;

// The part of a path up to and including its last '/', or nothing.
std::string directoryPrefix(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool failWithErrno(int err, DosOperation operation) {
    detail::failWithErrno(err, operation);
    return false;
}

bool failWith(DosError error) {
    detail::failWith(error);
    return false;
}

// Opens a fresh temporary beside target. The descriptor, or -1 with errno set.
int openTemporary(const std::string& target, std::string& path) {
    const std::string prefix = directoryPrefix(target);
    for (int i = 0; i < kTemporaryTries; ++i) {
        path = prefix + ".korvex-" + std::to_string(getpid()) + "-" +
               std::to_string(files().nextTemporaryNumber()) + ".tmp";
        const int fd =
            fileSystem().create(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Forgets the file without touching the disk (the handle is closed already).
void clear(StagedFile& staged) {
    staged.handle = kNoFile;
    staged.temporary.clear();
    staged.target.clear();
    staged.placement = Placement::NewName;
    staged.replacing = false;
    staged.setAside = false;
}

// Removes the temporary after a failure, keeping the failure recorded.
bool abandon(StagedFile& staged) {
    const DosError error = dosLastError();
    const int err = dosLastErrno();
    if (staged.handle.isOpen()) fileSystem().close(FileHandleAccess::release(staged.handle));
    if (!staged.temporary.empty()) fileSystem().discard(staged.temporary);
    clear(staged);
    detail::failWith(error, err);
    return false;
}

// A failed sync or close: a write the system kept back and could not
// complete shows up there.
bool failedClosing(int err) {
    if (err == ENOSPC || err == EDQUOT) return failWith(DosError::DiskFull);
    // A failure that names no cause still means the bytes may not be there.
    if (err == 0) err = EIO;
    return failWithErrno(err, DosOperation::Close);
}

// The directory that holds a path, for a sync of its entries.
std::string directoryOf(const std::string& path) {
    const std::string prefix = directoryPrefix(path);
    return prefix.empty() ? std::string(".") : prefix;
}

// Flushes and closes the temporary (one set aside is synced through its
// directory).
bool closeTemporary(StagedFile& staged) {
    if (staged.setAside) {
        if (fileSystem().syncDirectory(directoryOf(staged.temporary))) return true;
        return failedClosing(errno);
    }
    const int fd = FileHandleAccess::release(staged.handle);
    if (fileSystem().syncAndClose(fd)) return true;
    return failedClosing(errno);
}

bool exactPlacement(Placement placement) {
    return placement == Placement::ExactNewName || placement == Placement::ExactReplace;
}

// The existing file the target names: found without regard to case, or for
// an exact placement only in the target's own spelling.
std::optional<std::string> existingTarget(const std::string& target, Placement placement) {
    if (!exactPlacement(placement)) return detail::findCaseBlind(target);
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) return std::nullopt;
    return target;
}

// The names a directory holds, in capitals, as a case-blind lookup compares
// them: for putting many files in place with one listing.
using TakenNames = std::set<std::string>;

std::string capitals(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

std::string leafOf(const std::string& path) {
    return path.substr(directoryPrefix(path).size());
}

// Links the temporary under a name no file has (in any case, unless the
// placement is exact; link itself refuses the very spelling). The case-blind
// lookup is the directory's own, or the names in taken when it is given.
bool placeExclusively(const StagedFile& staged, TakenNames* taken = nullptr) {
    if (!exactPlacement(staged.placement)) {
        const bool exists = taken != nullptr ? taken->count(capitals(leafOf(staged.target))) > 0
                                             : detail::findCaseBlind(staged.target).has_value();
        if (exists) return failWith(DosError::FileExists);
    }
    FileSystem& fs = fileSystem();
    if (fs.link(staged.temporary, staged.target)) {
        fs.discard(staged.temporary);
        return true;
    }
    const int linkError = errno;
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP &&
        linkError != ENOSYS) {
        return failWithErrno(linkError, DosOperation::Place);
    }
    // A file system without hard links: the exclusive rename does the same.
    if (fs.renameExclusively(staged.temporary, staged.target)) return true;
    return failWithErrno(errno == EINVAL || errno == ENOSYS ? linkError : errno,
                         DosOperation::Place);
}

// Puts a temporary whose bytes are on the disk at its target (taken as in
// placeExclusively, and given the name once it is placed).
bool putInPlace(StagedFile& staged, TakenNames* taken = nullptr) {
    if (staged.replacing) {
        if (!fileSystem().rename(staged.temporary, staged.target)) {
            failWithErrno(errno, DosOperation::Place);
            return abandon(staged);
        }
    } else if (!placeExclusively(staged, taken)) {
        return abandon(staged);
    }
    if (taken != nullptr) taken->insert(capitals(leafOf(staged.target)));
    clear(staged);
    detail::succeed();
    return true;
}

}  // namespace

StagedFile::~StagedFile() {
    if (handle.isOpen() || !temporary.empty()) abandon(*this);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : handle(std::move(other.handle)),
      temporary(std::move(other.temporary)),
      target(std::move(other.target)),
      placement(other.placement),
      replacing(other.replacing),
      setAside(other.setAside) {
    clear(other);
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        if (handle.isOpen() || !temporary.empty()) abandon(*this);
        handle = std::move(other.handle);
        temporary = std::move(other.temporary);
        target = std::move(other.target);
        placement = other.placement;
        replacing = other.replacing;
        setAside = other.setAside;
        clear(other);
    }
    return *this;
}

bool dosStageFile(const std::string& target, Placement placement, StagedFile& staged) {
    // A file still staged in staged is given up first.
    if (staged.handle.isOpen() || !staged.temporary.empty()) abandon(staged);
    clear(staged);
    if (target.empty()) return failWith(DosError::PathNotFound);

    FileSystem& fs = fileSystem();
    staged.target = target;
    staged.placement = placement;
    struct stat existing {};
    if (const auto found = existingTarget(target, placement)) {
        // Whatever the name leads to must be a regular file; a device or a
        // FIFO would take the bytes without keeping them, or block.
        if (!fs.lookAt(*found, existing, true)) {
            const int statError = errno;
            clear(staged);
            if (statError == ENOENT || statError == ELOOP) return failWith(DosError::AccessDenied);
            return failWithErrno(statError, DosOperation::Create);
        }
        if (!S_ISREG(existing.st_mode)) {
            clear(staged);
            return failWith(DosError::AccessDenied);
        }
        if (placement == Placement::NewName || placement == Placement::ExactNewName) {
            clear(staged);
            return failWith(DosError::FileExists);
        }
        // A read-only file stays as it is, as it would under DOS, even for a
        // user whom the system would let replace it.
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            clear(staged);
            return failWith(DosError::AccessDenied);
        }
        // A file the system will not let be written gives the system's
        // reason, as the temporary's creation would (a read-only file system
        // is a device failure there too).
        if (!fs.writable(*found)) {
            const int accessError = errno;
            clear(staged);
            return failWithErrno(accessError, DosOperation::Create);
        }
        staged.target = *found;
        staged.replacing = true;
    }

    const int fd = openTemporary(staged.target, staged.temporary);
    if (fd < 0) {
        const int openError = errno;
        clear(staged);
        return failWithErrno(openError, DosOperation::Create);
    }
    if (staged.replacing) fs.setMode(fd, existing.st_mode & 07777);
    staged.handle = FileHandleAccess::adopt(fd);
    detail::succeed();
    return true;
}

bool dosPlaceStagedFile(StagedFile& staged) {
    if ((staged.handle == kNoFile && !staged.setAside) || staged.temporary.empty()) {
        clear(staged);
        return failWithErrno(EBADF, DosOperation::Close);
    }
    if (!closeTemporary(staged)) return abandon(staged);
    return putInPlace(staged);
}

bool dosSetAsideStagedFile(StagedFile& staged) {
    if (staged.handle == kNoFile || staged.temporary.empty()) {
        clear(staged);
        return failWithErrno(EBADF, DosOperation::Close);
    }
    if (!fileSystem().close(FileHandleAccess::release(staged.handle))) {
        failedClosing(errno);
        return abandon(staged);
    }
    staged.setAside = true;
    detail::succeed();
    return true;
}

std::vector<DosError> dosPlaceStagedFiles(std::vector<StagedFile>& files) {
    std::vector<DosError> results(files.size(), DosError::None);
    // The temporaries still open are closed first; then one sync for each
    // directory they are in (normally one).
    std::vector<std::string> directories;
    for (size_t i = 0; i < files.size(); ++i) {
        StagedFile& staged = files[i];
        if (!staged.setAside && !dosSetAsideStagedFile(staged)) {
            results[i] = dosLastError();
            continue;
        }
        const std::string directory = directoryOf(staged.temporary);
        if (std::find(directories.begin(), directories.end(), directory) == directories.end())
            directories.push_back(directory);
    }
    for (const std::string& directory : directories) {
        if (fileSystem().syncDirectory(directory)) continue;
        failedClosing(errno);
        const DosError error = dosLastError();
        for (size_t i = 0; i < files.size(); ++i) {
            if (files[i].temporary.empty()) continue;
            abandon(files[i]);
            results[i] = error;
        }
        return results;
    }
    // Each directory is listed once for the case-blind lookups of all its
    // files (a name that no listing shows is looked up on its own).
    std::vector<TakenNames> taken(directories.size());
    std::vector<bool> listed(directories.size(), false);
    for (size_t d = 0; d < directories.size(); ++d) {
        std::vector<std::string> names;
        const int savedErrno = errno;
        listed[d] = fileSystem().list(directories[d], names);
        errno = savedErrno;
        for (const std::string& name : names) taken[d].insert(capitals(name));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].temporary.empty()) continue;
        const size_t d = static_cast<size_t>(
            std::find(directories.begin(), directories.end(), directoryOf(files[i].temporary)) -
            directories.begin());
        if (!putInPlace(files[i], listed[d] ? &taken[d] : nullptr)) results[i] = dosLastError();
    }
    return results;
}

void dosDiscardStagedFile(StagedFile& staged) {
    abandon(staged);
}

WholeFileResult dosWriteWholeFile(const std::string& target, Placement placement,
                                  const FilePiece* pieces, size_t count, long& written) {
    written = 0;
    StagedFile staged;
    if (!dosStageFile(target, placement, staged)) {
        switch (dosLastError()) {
            case DosError::FileExists:
                return WholeFileResult::Exists;
            case DosError::Device:
                return WholeFileResult::DeviceOpening;
            default:
                return WholeFileResult::CannotCreate;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const long size = static_cast<long>(pieces[i].size);
        const long n = dosWrite(staged.handle, pieces[i].bytes, size);
        if (n > 0) written += n;
        if (n != size) {
            const bool device = dosLastError() == DosError::Device;
            dosDiscardStagedFile(staged);
            return device ? WholeFileResult::DeviceWriting : WholeFileResult::DiskFull;
        }
    }
    if (!dosPlaceStagedFile(staged)) {
        switch (dosLastError()) {
            case DosError::FileExists:
                return WholeFileResult::Exists;
            case DosError::DiskFull:
                return WholeFileResult::DiskFull;
            case DosError::Device:
                return WholeFileResult::DeviceWriting;
            default:
                return WholeFileResult::CannotCreate;
        }
    }
    return WholeFileResult::Written;
}

}  // namespace korvex::platform
