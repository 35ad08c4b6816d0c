// Shared by the parts of the file layer: the error of the last call and the
// case-blind name lookup.
#pragma once

#include <optional>
#include <string>

#include "platform/files/dos_file.h"

namespace korvex::platform {

// Makes and takes apart handles, for the parts of the file layer only.
class FileHandleAccess {
  public:
    static FileHandle adopt(int fd) { return FileHandle(fd); }
    static int release(FileHandle& h) { return h.release(); }
};

}  // namespace korvex::platform

namespace korvex::platform::detail {

// Records a failed call: sets the last error and, when errno names a device
// failure, raises the critical error.
void failWithErrno(int errnoValue, DosOperation operation);
// Records a failure that has no errno (a name that exists, no more files),
// or one whose errno reads as another error than dosErrorFromErrno gives.
void failWith(DosError error, int errnoValue = 0);
void succeed();

// Finds an existing entry for a name whose last component is compared without
// regard to case. Returns the path to use (the exact name when it exists, else
// the directory part joined with the entry found), or nothing. When several
// entries differ only in case, the one taken is the first in byte order, so
// that every call (open, create, delete, a staged replace) takes the same
// file whatever order the directory lists them in.
std::optional<std::string> findCaseBlind(const std::string& name);

// Splits a path at its last '/': the directory to search ("." when there is
// none) and the last component.
void splitDirectory(const std::string& path, std::string& directory, std::string& leaf);

// The open(2) access flags of a mode.
int accessFlags(OpenMode mode);

// ASCII case-blind equality, as DOS compares names.
bool equalsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace korvex::platform::detail
