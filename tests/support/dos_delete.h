// Removing a file through the file layer as its other calls find names:
// without regard to case, the same entry an open or a staged replace takes,
// with the last error set the way theirs is. The program removes no file by
// name; the tests use this to change a directory between look-ups.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/files/dos_file.h"
#include "platform/files/dos_internal.h"
#include "platform/files/file_system.h"

namespace korvex::testing {

inline bool dosDelete(const std::string& name) {
    namespace detail = platform::detail;
    platform::FileSystem& fs = platform::fileSystem();
    const std::string path = detail::findCaseBlind(name).value_or(name);
    struct stat st {};
    if (fs.lookAt(path, st, false) && S_ISDIR(st.st_mode)) {
        detail::failWith(platform::DosError::AccessDenied);
        return false;
    }
    if (!fs.remove(path)) {
        detail::failWithErrno(errno, platform::DosOperation::Delete);
        return false;
    }
    detail::succeed();
    return true;
}

}  // namespace korvex::testing
