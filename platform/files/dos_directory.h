// A directory held open by its descriptor, and files opened inside it by
// their bare names. The directory stays the same one however the current
// directory changes, and even when it is moved or renamed meanwhile; when it
// is removed, nothing can be opened in it any more.
//
// The calls follow the file layer's conventions (dos_file.h): names are
// matched without regard to case, every outcome is recorded for
// dosLastError(), and a device failure raises the critical error (opening
// the directory counts as a Directory call, opening a file in it as an Open).
#pragma once

#include <string>

#include "platform/files/dos_file.h"

namespace korvex::platform {

// Owns one directory descriptor; closes it when it goes.
class DirectoryHandle {
  public:
    DirectoryHandle() = default;
    ~DirectoryHandle();
    DirectoryHandle(DirectoryHandle&& other) noexcept;
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    void close();

  private:
    friend DirectoryHandle dosOpenCurrentDir();
    explicit DirectoryHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The current directory, held open; not open on failure.
DirectoryHandle dosOpenCurrentDir();

// Opens an existing file of dir by its bare name for an update in place, and
// only a file that nobody else reaches by another way: a regular file that is
// not a symbolic link, has no second name (one link) and belongs to the user
// running the program. kNoFile otherwise; dosLastError() is AccessDenied for
// a file that is refused for what it is, FileNotFound when there is no such
// name, PathNotFound for a name with a directory part or a directory that is
// gone.
FileHandle dosOpenOwnFileIn(const DirectoryHandle& dir, const std::string& name, OpenMode mode);

}  // namespace korvex::platform
