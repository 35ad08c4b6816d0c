/*
 * Finds an installed documentation file by working out the install prefix from the running
 * program's own path, and returns its path only if a regular file is there.
 */
#include "platform/files/install_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_system.h"

namespace korvex::platform {

std::string installedDocFile(const std::string& name) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    // readlink adds no terminating zero, so the string is built from the returned length.
    std::string path(exe, static_cast<size_t>(n));
    // PREFIX/bin/PROGRAM: strip the program and bin.
    for (int i = 0; i < 2; ++i) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos) return {};
        path.resize(slash);
    }
    const std::string file = path + "/share/doc/korvex/" + name;
    struct stat st = {};
    if (!fileSystem().lookAt(file, st, true) || !S_ISREG(st.st_mode)) return {};
    return file;
}

}  // namespace korvex::platform
