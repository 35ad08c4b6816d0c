// File services with the semantics the program was designed around: names in
// the current directory are found without regard to case, the current
// directory is process state, and a failure caused by the device (rather than
// by the name or the access rights) is reported through the critical-error
// handler before the call returns its failure.
//
// All names may be bare names (looked up in the current directory) or paths;
// only the last component of a path is matched without regard to case.
#pragma once

#include <cstdint>
#include <string>

namespace korvex::platform {

using FileHandle = int;  // -1 is no file
constexpr FileHandle kNoFile = -1;

enum class OpenMode { Read, Write, ReadWrite };

// Opens an existing file. kNoFile on failure.
FileHandle dosOpen(const std::string& name, OpenMode mode);

// Creates a file for writing. With exclusive set, a file of the same name in
// any case counts as existing and the call fails (dosLastError() is kFileExists);
// otherwise an existing file (found without regard to case) is truncated.
FileHandle dosCreate(const std::string& name, bool exclusive);

// Bytes transferred, or -1.
long dosRead(FileHandle h, void* buffer, long count);
long dosWrite(FileHandle h, const void* buffer, long count);

enum class SeekFrom { Start, Current, End };
// New position, or -1.
long dosSeek(FileHandle h, long offset, SeekFrom from);

// Length in bytes, or -1. The position is unchanged.
long dosFileLength(FileHandle h);

bool dosClose(FileHandle h);

// Modification time, to the nanosecond where the file system keeps it.
struct FileTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
};
bool dosGetFileTime(FileHandle h, FileTime& time);
bool dosSetFileTime(FileHandle h, const FileTime& time);

// Removes a file (found without regard to case).
bool dosDelete(const std::string& name);

// The current directory as a full path; empty on failure.
std::string dosGetCurrentDir();
bool dosSetCurrentDir(const std::string& path);

// There are no drive letters here: the current drive is always C, and setting
// any drive succeeds and changes nothing.
char dosGetCurrentDrive();
bool dosSetCurrentDrive(int driveNumber);

// Directory search with DOS patterns ("*.47?", "NAME.47G"), matched without
// regard to case, over regular files only; names starting with a point are
// hidden and never found.
struct FindData {
    std::string name;  // as stored on disk
    long size = 0;
};
struct FindState;  // opaque
// Starts a search in the current directory (or in the directory part of the
// pattern). False when nothing matches; state is then already released.
bool dosFindFirst(const std::string& pattern, FindData& found, FindState*& state);
// Next match; false at the end, which releases the state.
bool dosFindNext(FindData& found, FindState*& state);
// Releases a search that is abandoned before its end.
void dosFindClose(FindState*& state);

// Why the last call failed.
enum class DosError { None, FileNotFound, PathNotFound, AccessDenied, FileExists, DiskFull, Device, Other };
DosError dosLastError();

// True when the DOS form of a name can be matched by a pattern (used by the
// directory search, exposed for tests).
bool dosNameMatches(const std::string& pattern, const std::string& name);

}  // namespace korvex::platform
