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
    dropOpened();
    if (dirFd >= 0) fileSystem().close(dirFd);
}

void FindState::dropOpened() {
    if (opened >= 0) fileSystem().close(opened);
    opened = -1;
    openFailure = 0;
}

namespace {

// In byte order of their names. Each name's first eight bytes are compared
// as one number first (most names differ there), the whole names only when
// those are alike.
void sortByName(std::vector<FindData>& matches) {
    struct Key {
        uint64_t prefix;
        size_t place;
    };
    std::vector<Key> keys;
    keys.reserve(matches.size());
    for (size_t place = 0; place < matches.size(); ++place) {
        const std::string& name = matches[place].name;
        uint64_t prefix = 0;
        for (size_t i = 0; i < sizeof prefix; ++i) {
            const auto byte = i < name.size() ? static_cast<uint8_t>(name[i]) : uint8_t{0};
            prefix = prefix << 8 | byte;
        }
        keys.push_back({prefix, place});
    }
    std::sort(keys.begin(), keys.end(), [&matches](const Key& a, const Key& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix
                                    : matches[a.place].name < matches[b.place].name;
    });
    std::vector<FindData> sorted;
    sorted.reserve(matches.size());
    for (const Key& key : keys) sorted.push_back(std::move(matches[key.place]));
    matches.swap(sorted);
}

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
    sortByName(matches);
    return true;
}

enum class Next { Found, End, Failed };

// Not through a link the directory did not show, and never waiting (a FIFO
// put there meanwhile fails its read instead of blocking).
int openFlags(const FindData& found) {
    return O_RDONLY | O_CLOEXEC | O_NONBLOCK | (found.viaLink ? 0 : O_NOFOLLOW);
}

enum class Opened { Looked, LookFailed, NotOpened };

// A search for reading looks at a match the directory shows as a regular
// file by opening it and looking at the open file, which is kept for
// dosOpenFound. LookFailed (errno set) when the open file could not be
// looked at; NotOpened, with the open's errno kept, when it could not be
// opened: the look by name then judges it as a search for names does.
Opened openAndLook(FindState& state, const FindData& match, struct stat& st) {
    const int fd = fileSystem().openAt(state.dirFd, match.name, openFlags(match));
    if (fd < 0) {
        state.openFailure = errno;
        return Opened::NotOpened;
    }
    if (!fileSystem().examineFound(fd, st)) {
        const int failure = errno;
        fileSystem().close(fd);
        errno = failure;
        return Opened::LookFailed;
    }
    state.opened = fd;
    return Opened::Looked;
}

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
        state.dropOpened();
        Opened opened = Opened::NotOpened;
        if (state.purpose == FindFor::Reading && !match.viaLink) {
            opened = openAndLook(state, match, st);
            if (opened == Opened::LookFailed) return Next::Failed;
            // Gone meanwhile: the open said so, no look needed.
            if (opened == Opened::NotOpened &&
                (state.openFailure == ENOENT || state.openFailure == ENOTDIR)) {
                ++state.next;
                found = match;
                return Next::Found;
            }
        }
        if (opened == Opened::Looked || fileSystem().examineEntry(state.dirFd, match.name, st)) {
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

bool dosFindFirst(const std::string& pattern, FindData& found, FindSearch& state, FindFor purpose) {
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
    auto search = std::make_unique<FindState>(dirFd, std::move(matches), purpose);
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

FileHandle dosOpenFound(FindState* state, const FindData& found) {
    if (state == nullptr) {
        detail::failWith(DosError::FileNotFound);
        return kNoFile;
    }
    // The file the search opened to look at it, or why it could not.
    const bool justFound = state->next > 0 && state->matches[state->next - 1].name == found.name;
    if (justFound && state->openFailure != 0) {
        // Given once: a retry opens again.
        const int failure = state->openFailure;
        state->openFailure = 0;
        errno = failure;
        detail::failWithErrno(failure, DosOperation::Open);
        return kNoFile;
    }
    if (justFound && state->opened >= 0) {
        const int fd = state->opened;
        state->opened = -1;
        detail::succeed();
        return FileHandleAccess::adopt(fd);
    }
    const int fd = fileSystem().openAt(state->dirFd, found.name, openFlags(found));
    if (fd < 0) {
        detail::failWithErrno(errno, DosOperation::Open);
        return kNoFile;
    }
    detail::succeed();
    return FileHandleAccess::adopt(fd);
}

}  // namespace korvex::platform
