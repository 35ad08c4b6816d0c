// The system calls the file layer makes, behind one small interface, so that
// the layer's rules (case-blind names, the error of the last call, the
// critical error for a device failure) can be run against another file system
// than the real one. The real one (systemFileSystem) is in use unless the
// file layer in use (files.h) was given another.
//
// Every call behaves as the system call it is named for: it returns -1 (or
// false) with errno set when it fails, and leaves errno alone otherwise. A
// call that moves bytes runs through interruptions (EINTR) itself. The calls
// are grouped by what the layer asks of the system, not by system call, where
// one system call serves several purposes (fstat gives a length, a time and
// the kind of a file), so that each group can be told apart by an
// implementation that watches them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <string>
#include <vector>

namespace korvex::platform {

// One entry of a directory listing, with the kind the directory records.
struct DirectoryEntry {
    std::string name;
    bool regular = false;  // a regular file
    // A symbolic link, or an entry whose kind the directory does not say,
    // which only a look at it can tell.
    bool unsure = false;
};

class FileSystem {
  public:
    // Opening. open: an existing file (no O_CREAT). create: a file that is
    // written from the start, new (O_CREAT | O_EXCL) or an existing one
    // opened to be cut to nothing. openAt: a file of the directory dirFd by
    // its bare name. openDirectory: a directory held as a place (O_PATH).
    virtual int open(const std::string& path, int flags) noexcept = 0;
    virtual int create(const std::string& path, int flags, mode_t mode) noexcept = 0;
    virtual int openAt(int dirFd, const std::string& name, int flags) noexcept = 0;
    virtual int openDirectory(const std::string& path) noexcept = 0;

    // Moving bytes. read: up to count bytes, until the end of the file; the
    // bytes read. write: all count bytes; done is what went through, also
    // when the call fails. writeAt: one pwrite(2), which may take fewer.
    virtual long read(int fd, void* buffer, size_t count) noexcept = 0;
    virtual long write(int fd, const void* buffer, size_t count, long& done) noexcept = 0;
    virtual long writeAt(int fd, const void* buffer, size_t count, off_t offset) noexcept = 0;
    // fsync(2).
    virtual bool sync(int fd) noexcept = 0;
    // syncfs(2) of the file system that holds the directory, then fsync(2)
    // of the directory itself: every file written there, closed or not, and
    // the directory's entries reach the disk in one go (a file system that
    // cannot sync is not a failure).
    virtual bool syncDirectory(const std::string& directory) noexcept = 0;
    // lseek(2).
    virtual off_t seek(int fd, off_t offset, int whence) noexcept = 0;

    // Closing: the descriptor is released whatever the result. On this
    // system a close interrupted by a signal has released it too and counts
    // as done. syncAndClose first brings the data onto the disk (a file
    // system that cannot sync is not a failure); a write the system kept back
    // and could not complete shows up here.
    virtual bool close(int fd) noexcept = 0;
    virtual bool syncAndClose(int fd) noexcept = 0;

    // About an open file. length and modified: for the caller to use;
    // examine: the kind and rights of what was opened, for the layer's own
    // checks. setModified: futimens(2) with the access time left alone.
    virtual off_t length(int fd) noexcept = 0;
    virtual bool modified(int fd, timespec& time) noexcept = 0;
    virtual bool setModified(int fd, const timespec& time) noexcept = 0;
    virtual bool examine(int fd, struct stat& st) noexcept = 0;
    // Back to ordinary blocking reads and writes after an open without
    // waiting (clears O_NONBLOCK).
    virtual bool setBlocking(int fd) noexcept = 0;
    virtual bool truncate(int fd) noexcept = 0;  // to nothing
    virtual bool setMode(int fd, mode_t mode) noexcept = 0;

    // About a name. lookAt: stat(2) (follow) or lstat(2); lookAtIn: fstatat
    // without following a link; writable: access(2) for writing.
    virtual bool lookAt(const std::string& path, struct stat& st, bool follow) noexcept = 0;
    virtual bool lookAtIn(int dirFd, const std::string& name, struct stat& st) noexcept = 0;
    virtual bool writable(const std::string& path) noexcept = 0;

    // Directories. list: the names in a directory (of the directory dirFd
    // for listIn), "." and ".." included. searchNames: the entries of a
    // directory with the kind the directory itself records (d_type), nothing
    // looked at, for the directory search; examineEntry looks at one entry of
    // the directory dirFd (fstatat(2), following a link); examineFound looks
    // at an entry the search has opened (fstat(2)), the search's look as
    // examineEntry is.
    virtual bool list(const std::string& directory, std::vector<std::string>& names) noexcept = 0;
    virtual bool listIn(int dirFd, std::vector<std::string>& names) noexcept = 0;
    virtual bool searchNames(const std::string& directory,
                             std::vector<DirectoryEntry>& entries) noexcept = 0;
    virtual bool examineEntry(int dirFd, const std::string& name, struct stat& st) noexcept = 0;
    virtual bool examineFound(int fd, struct stat& st) noexcept = 0;
    virtual bool currentDirectory(std::string& path) noexcept = 0;
    virtual bool changeDirectory(const std::string& path) noexcept = 0;
    // mkdir(2).
    virtual bool makeDirectory(const std::string& path, mode_t mode) noexcept = 0;

    // Names. remove: unlink(2) of a file asked for; discard: the same for a
    // temporary the layer made and tidies away. link(2), rename(2), and
    // renameat2(2) with RENAME_NOREPLACE.
    virtual bool remove(const std::string& path) noexcept = 0;
    virtual void discard(const std::string& path) noexcept = 0;
    virtual bool link(const std::string& from, const std::string& to) noexcept = 0;
    virtual bool rename(const std::string& from, const std::string& to) noexcept = 0;
    virtual bool renameExclusively(const std::string& from, const std::string& to) noexcept = 0;

  protected:
    // Never owned through this interface: the system's lives as long as the
    // program (a handle held in a global closes through it at exit), another
    // as long as whoever put it in place keeps it.
    ~FileSystem() = default;
};

// The system's own calls.
FileSystem& systemFileSystem();

// The file system of the file layer in use (files.h).
FileSystem& fileSystem();

}  // namespace korvex::platform
