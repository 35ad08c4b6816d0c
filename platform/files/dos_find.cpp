// Directory search. The matching names are collected when the search starts,
// in byte order of their names, so that later calls see a stable list.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/files/dos_internal.h"
#include "platform/files/file_system.h"

namespace korvex::platform {

namespace {

// Lists the regular files of a directory whose names match the pattern; names
// starting with a point are hidden. False, with errno set, when the directory
// cannot be read.
bool collectMatches(const std::string& directory, const std::string& pattern,
                    std::vector<FindData>& matches) {
    std::vector<DirectoryEntry> entries;
    if (!fileSystem().search(directory, entries)) return false;
    for (const DirectoryEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name.empty() || name[0] == '.' || !entry.regular || !dosNameMatches(pattern, name)) {
            continue;
        }
        matches.push_back(FindData{name, entry.size});
    }
    std::sort(matches.begin(), matches.end(),
              [](const FindData& a, const FindData& b) { return a.name < b.name; });
    return true;
}

}  // namespace

bool dosFindFirst(const std::string& pattern, FindData& found, FindSearch& state) {
    state.reset();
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
    state = std::make_unique<FindState>(FindState{directory, std::move(matches), 1});
    found = state->matches[0];
    detail::succeed();
    return true;
}

bool dosFindNext(FindData& found, FindSearch& state) {
    if (state == nullptr) {
        detail::failWith(DosError::FileNotFound);
        return false;
    }
    if (state->next >= state->matches.size()) {
        dosFindClose(state);
        detail::failWith(DosError::FileNotFound);
        return false;
    }
    // The match is looked at again on the disk, so that a disk that went
    // away since the search started is noticed here; the state is then kept
    // so that the call can be repeated. A name that is gone meanwhile is
    // still given as it was listed: the list stays the one the search
    // started with.
    FindData& match = state->matches[state->next];
    struct stat st {};
    if (fileSystem().examineEntry(state->directory + "/" + match.name, st)) {
        if (S_ISREG(st.st_mode)) match.size = static_cast<long>(st.st_size);
    } else if (errno != ENOENT && errno != ENOTDIR) {
        detail::failWithErrno(errno, DosOperation::Find);
        return false;
    }
    found = match;
    ++state->next;
    detail::succeed();
    return true;
}

void dosFindClose(FindSearch& state) {
    state.reset();
}

}  // namespace korvex::platform
