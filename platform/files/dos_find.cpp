// Directory search. The matching names are collected when the search starts,
// in byte order of their names, so that later calls see a stable list. The
// directory is read once with the kinds it records itself; each match is
// looked at on the disk only when the search reaches it.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/files/dos_internal.h"
#include "platform/files/file_system.h"

namespace korvex::platform {

FindState::~FindState() {
    if (dirFd >= 0) fileSystem().close(dirFd);
}

namespace {

// Lists the entries of a directory that may be regular files and whose names
// match the pattern (a link or an entry of unknown kind is looked at later);
// names starting with a point are hidden. False, with errno set, when the
// directory cannot be read.
bool collectMatches(const std::string& directory, const std::string& pattern,
                    std::vector<FindData>& matches) {
    std::vector<DirectoryEntry> entries;
    if (!fileSystem().searchNames(directory, entries)) return false;
    for (const DirectoryEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name.empty() || name[0] == '.' || !(entry.regular || entry.unsure) ||
            !dosNameMatches(pattern, name)) {
            continue;
        }
        matches.push_back(FindData{name, 0, entry.unsure});
    }
    std::sort(matches.begin(), matches.end(),
              [](const FindData& a, const FindData& b) { return a.name < b.name; });
    return true;
}

enum class Next { Found, End, Failed };

// Gives the next match, looked at again on the disk for its length, so that
// a disk that went away since the search started is noticed here (Failed,
// errno set; the match is kept for a repeat). A regular file that is gone
// meanwhile is still given as it was listed: the list stays the one the
// search started with. An entry that only the look could judge (a link) is
// passed over unless it leads to a regular file.
Next nextMatch(FindState& state, FindData& found) {
    while (state.next < state.matches.size()) {
        FindData& match = state.matches[state.next];
        struct stat st {};
        if (fileSystem().examineEntry(state.dirFd, match.name, st)) {
            ++state.next;
            if (S_ISREG(st.st_mode)) {
                match.size = static_cast<long>(st.st_size);
                found = match;
                return Next::Found;
            }
            if (!match.viaLink) {
                found = match;  // replaced meanwhile: given as listed
                return Next::Found;
            }
            continue;
        }
        if (errno != ENOENT && errno != ENOTDIR) return Next::Failed;
        ++state.next;
        if (!match.viaLink) {
            found = match;
            return Next::Found;
        }
    }
    return Next::End;
}

}  // namespace

bool dosFindFirst(const std::string& pattern, FindData& found, FindSearch& state) {
    state.reset();
    std::string directory;
    std::string namePattern;
    detail::splitDirectory(pattern, directory, namePattern);
    std::vector<FindData> matches;
    int dirFd = -1;
    if (!collectMatches(directory, namePattern, matches) ||
        (dirFd = fileSystem().openDirectory(directory)) < 0) {
        const int failure = errno;
        detail::failWithErrno(failure, DosOperation::Find);
        if (failure == ENOENT) detail::failWith(DosError::PathNotFound, failure);
        return false;
    }
    auto search = std::make_unique<FindState>(dirFd, std::move(matches));
    switch (nextMatch(*search, found)) {
        case Next::Found:
            state = std::move(search);
            detail::succeed();
            return true;
        case Next::End:
            detail::failWith(DosError::FileNotFound);
            return false;
        case Next::Failed:
            break;
    }
    const int failure = errno;
    search.reset();
    detail::failWithErrno(failure, DosOperation::Find);
    return false;
}

bool dosFindNext(FindData& found, FindSearch& state) {
    if (state == nullptr) {
        detail::failWith(DosError::FileNotFound);
        return false;
    }
    switch (nextMatch(*state, found)) {
        case Next::Found:
            detail::succeed();
            return true;
        case Next::End:
            dosFindClose(state);
            detail::failWith(DosError::FileNotFound);
            return false;
        case Next::Failed:
            break;
    }
    detail::failWithErrno(errno, DosOperation::Find);
    return false;
}

void dosFindClose(FindSearch& state) {
    state.reset();
}

FileHandle dosOpenFound(const FindState* state, const FindData& found) {
    if (state == nullptr) {
        detail::failWith(DosError::FileNotFound);
        return kNoFile;
    }
    // Not through a link the directory did not show, and never waiting (a
    // FIFO put there meanwhile fails its read instead of blocking).
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (found.viaLink ? 0 : O_NOFOLLOW);
    const int fd = fileSystem().openAt(state->dirFd, found.name, flags);
    if (fd < 0) {
        detail::failWithErrno(errno, DosOperation::Open);
        return kNoFile;
    }
    detail::succeed();
    return FileHandleAccess::adopt(fd);
}

}  // namespace korvex::platform
