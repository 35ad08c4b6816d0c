// File services with the semantics the program was designed around: names in
// the current directory are found without regard to case, the current
// directory is process state, and a failure caused by the device (rather than
// by the name or the access rights) is recorded as the critical error before
// the call returns its failure.
//
// The layer works on the file layer in use (files.h): its file system, its
// critical-error record and its last error.
//
// All names may be bare names (looked up in the current directory) or paths;
// only the last component of a path is matched without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvex::platform {

// What kNoFile is: no file, to compare a handle with or to give one.
struct NoFile {};
inline constexpr NoFile kNoFile{};

// An open file: owns its descriptor, and closes it when it goes if it is
// still open then. That close is quiet (it records no error and raises no
// critical error), for a file given up on; a file whose close matters (one
// that was written) is closed with dosClose, which says whether it went well.
class FileHandle {
  public:
    FileHandle() = default;
    FileHandle(NoFile) {}  // not open
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The system's descriptor, -1 when not open.
    int descriptor() const { return fd_; }

  private:
    friend class FileHandleAccess;
    explicit FileHandle(int fd) : fd_(fd) {}
    int release();
    int fd_ = -1;
};

// h == kNoFile when h is not open.
inline bool operator==(const FileHandle& h, NoFile) {
    return !h.isOpen();
}

enum class OpenMode { Read, Write, ReadWrite };

// Opens an existing regular file. kNoFile on failure; a directory, FIFO or
// device is refused at once (AccessDenied) without waiting on it.
FileHandle dosOpen(const std::string& name, OpenMode mode);

// Creates a file for writing. With exclusive set, a file of the same name in
// any case counts as existing and the call fails (dosLastError() is kFileExists);
// otherwise an existing regular file (found without regard to case) is
// truncated, and anything else in its place is refused (AccessDenied).
FileHandle dosCreate(const std::string& name, bool exclusive);

// Bytes transferred, or -1.
long dosRead(const FileHandle& h, void* buffer, long count);
long dosWrite(const FileHandle& h, const void* buffer, long count);

// One positioned write of count bytes at offset (the file position is not
// used and not moved): the bytes the system took, which may be fewer, or -1.
// A full disk is reported as for dosWrite. Counts as a Write.
long dosWriteAt(const FileHandle& h, const void* buffer, long count, long offset);

// Brings the file's data written so far onto the disk. False when the
// system cannot say they arrived. Counts as a Write.
bool dosSync(const FileHandle& h);

enum class SeekFrom { Start, Current, End };
// New position, or -1.
long dosSeek(const FileHandle& h, long offset, SeekFrom from);

// Length in bytes, or -1. The position is unchanged.
long dosFileLength(const FileHandle& h);

// Closes the file; h is not open afterwards, whatever the result (the
// descriptor is released even when the close reports a failure). False for a
// handle that is not open, or when the system reports that data written
// could not be kept.
bool dosClose(FileHandle& h);

// True when none of the file's permission bits lets anybody write it: the
// file is read-only, for the superuser as well, as a read-only attribute
// would make it. Also true when the file cannot be examined. Not a call that
// fails or counts.
bool dosFileReadOnly(const FileHandle& h);

// Modification time, to the nanosecond where the file system keeps it.
struct FileTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};
bool dosGetFileTime(const FileHandle& h, FileTime& time);
bool dosSetFileTime(const FileHandle& h, const FileTime& time);

// The current directory as a full path; empty on failure.
std::string dosGetCurrentDir();
bool dosSetCurrentDir(const std::string& path);

// Makes the directory path and the directories above it that are missing
// (the name as given: a directory is new, so no other case is looked for).
// True when it is a directory afterwards; a name taken by anything else is
// AccessDenied.
bool dosMakeDirs(const std::string& path);

// Directory search with DOS patterns ("*.47?", "NAME.47G"), matched without
// regard to case, over regular files only; names starting with a point are
// hidden and never found.
struct FindData {
    std::string name;  // as stored on disk
    long size = 0;
    bool viaLink = false;  // the directory shows a link (or no kind) here
};
// What a search is for: the names and sizes of the matches, or reading each
// match it finds (dosOpenFound), when the search looks at a match by opening
// it and at the open file, instead of looking at the name and opening it
// after (one call less for the system to find the name).
enum class FindFor : uint8_t { Names, Reading };
// What a search keeps between its calls; only the search looks inside. The
// directory is held as a place (O_PATH) until the search goes.
struct FindState {
    int dirFd = -1;
    std::vector<FindData> matches;
    size_t next = 0;
    FindFor purpose = FindFor::Names;
    // Searching for reading: the last match found, opened (opened >= 0)
    // until dosOpenFound takes it or the search moves on, or the errno of its
    // failed open (openFailure != 0).
    int opened = -1;
    int openFailure = 0;

    FindState(int directory, std::vector<FindData> found, FindFor what)
        : dirFd(directory), matches(std::move(found)), purpose(what) {}
    ~FindState();
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    // Lets go of the last match's open file, if dosOpenFound did not take it.
    void dropOpened();
};
// A search under way; empty when none is. Released when it goes.
using FindSearch = std::unique_ptr<FindState>;
// Starts a search in the current directory (or in the directory part of the
// pattern). False when nothing matches; state is then already released.
bool dosFindFirst(const std::string& pattern, FindData& found, FindSearch& state,
                  FindFor purpose = FindFor::Names);
// Next match; false at the end, which releases the state. After a failure of
// the call itself (a device error: dosLastError() is Device) the state is kept
// so that the call can be repeated; dosFindClose releases it.
bool dosFindNext(FindData& found, FindSearch& state);
// Releases a search that is abandoned before its end.
void dosFindClose(FindSearch& state);
// Opens the file a search has just found, to read its first bytes: by its
// name in the search's directory, not following a link the directory did
// not show, and without waiting; without the checks of dosOpen (the search
// found a regular file, and a read of anything else fails). kNoFile when it
// cannot be opened (dosLastError() says why). A search for reading hands
// over the file it opened to look at (or its open's failure).
FileHandle dosOpenFound(FindState* state, const FindData& found);

// Why the last call failed.
enum class DosError {
    None,
    FileNotFound,
    PathNotFound,
    AccessDenied,
    FileExists,
    DiskFull,
    Device,
    Other
};
DosError dosLastError();
// The errno behind the last call's failure, for a message: 0 when the call
// succeeded or failed without one (nothing matched, a name that exists).
int dosLastErrno();
// How many calls have failed in this run: a failure is a caller's own when
// the count moved since it last looked.
long dosFailureCount();

// True when the DOS form of a name can be matched by a pattern (used by the
// directory search, exposed for tests). A name has a DOS form when it is a
// base name of 1 to 8 characters, optionally followed by a point and an
// extension of up to 3 characters, without spaces, wildcards or a second
// point; other names never match. "*" fills the rest of the base name or the
// extension with "?", and "?" also matches the blank padding, so "*.47?"
// matches "A.47" and "NAME?.47G" matches "NAME.47G".
bool dosNameMatches(const std::string& pattern, const std::string& name);

// The kind of a file call, for the device-failure mapping.
enum class DosOperation {
    Any,        // a call of no particular kind
    Open,       // dosOpen
    Create,     // dosCreate
    Read,       // dosRead
    Write,      // dosWrite
    Seek,       // dosSeek
    Length,     // dosFileLength
    Close,      // dosClose
    FileTime,   // dosGetFileTime, dosSetFileTime
    Delete,     // a file removed by its name
    Directory,  // dosSetCurrentDir
    Find,       // dosFindFirst, dosFindNext
    Place,      // dosPlaceStagedFile putting a finished file at its name
};

// The critical-error code (critical_error.h) that a failed call of the given
// kind reports for errno, or nothing when errno is an ordinary failure (no such
// file, exists, no access, disk full) that is only returned to the caller.
std::optional<uint16_t> dosCriticalCodeFor(int errnoValue, DosOperation operation);

// The error a failed call reports through dosLastError() for errno.
DosError dosErrorFromErrno(int errnoValue);

// The device error word passed with a critical error: the low byte is the
// drive number (2 for C, the only drive), bit 8 is set for a write, bit 15 is
// clear (a disk, not a character device).
int16_t dosDeviceErrorWord(DosOperation operation);

}  // namespace korvex::platform
