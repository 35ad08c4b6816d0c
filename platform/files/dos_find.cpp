// Directory search. The matching names are collected when the search starts,
// in byte order of their names, so that later calls see a stable list.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files/dos_internal.h"

namespace korvex::platform {

struct FindState {
    std::vector<FindData> matches;
    size_t next = 0;
};

namespace {

// Lists the regular files of a directory whose names match the pattern; names
// starting with a point are hidden. False, with errno set, when the directory
// cannot be read.
bool collectMatches(const std::string& directory, const std::string& pattern,
                    std::vector<FindData>& matches) {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return false;
    const int dirFd = dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !dosNameMatches(pattern, name)) continue;
        struct stat st {};
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        matches.push_back(FindData{name, static_cast<long>(st.st_size)});
    }
    const int readError = errno;
    closedir(dir);
    if (readError != 0) {
        errno = readError;
        return false;
    }
    std::sort(matches.begin(), matches.end(),
              [](const FindData& a, const FindData& b) { return a.name < b.name; });
    return true;
}

}  // namespace

bool dosFindFirst(const std::string& pattern, FindData& found, FindState*& state) {
    state = nullptr;
    int err = 0;
    if (detail::takeInjectedFailure(DosOperation::Find, err)) {
        detail::failWithErrno(err, DosOperation::Find);
        return false;
    }
    std::string directory;
    std::string namePattern;
    detail::splitDirectory(pattern, directory, namePattern);
    std::vector<FindData> matches;
    if (!collectMatches(directory, namePattern, matches)) {
        const int failure = errno;
        detail::failWithErrno(failure, DosOperation::Find);
        if (failure == ENOENT) detail::failWith(DosError::PathNotFound, failure);
        return false;
    }
    if (matches.empty()) {
        detail::failWith(DosError::FileNotFound);
        return false;
    }
    state = new FindState{std::move(matches), 1};
    found = state->matches[0];
    detail::succeed();
    return true;
}

bool dosFindNext(FindData& found, FindState*& state) {
    if (state == nullptr) {
        detail::failWith(DosError::FileNotFound);
        return false;
    }
    int err = 0;
    if (detail::takeInjectedFailure(DosOperation::Find, err)) {
        // The state is kept so that the call can be repeated.
        detail::failWithErrno(err, DosOperation::Find);
        return false;
    }
    if (state->next >= state->matches.size()) {
        dosFindClose(state);
        detail::failWith(DosError::FileNotFound);
        return false;
    }
    found = state->matches[state->next++];
    detail::succeed();
    return true;
}

void dosFindClose(FindState*& state) {
    delete state;
    state = nullptr;
}

}  // namespace korvex::platform
