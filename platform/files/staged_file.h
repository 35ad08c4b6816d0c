// Writing a whole file so that a failure leaves nothing half done: the bytes
// go to a temporary file in the target's own directory, and only when every
// byte is written and the temporary closed is it put at the target's name, in
// one step of the file system. A failed write, a full disk or a device error
// leaves no partial file behind, and an existing file that was to be replaced
// is still there as it was.
//
// The calls follow the file layer's conventions (dos_file.h): names are
// matched without regard to case, every outcome is recorded for
// dosLastError(), and a device failure raises the critical error before the
// call returns (staging counts as a Create, the writes as Writes, closing the
// temporary as a Close and putting it in place as a Place).
//
// Typical use:
//     StagedFile f;
//     if (!dosStageFile(name, Placement::NewName, f)) { ...dosLastError()... }
//     long n = dosWrite(f.handle, bytes, count);      // as often as needed
//     if (n != count) return ...;                      // f is discarded
//     if (!dosPlaceStagedFile(f)) { ...dosLastError()... }
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/dos_file.h"

namespace korvex::platform {

enum class Placement {
    // The file gets a name that no file has yet, in any letter case. Putting
    // it in place is exclusive: if the name was taken meanwhile, nothing is
    // replaced.
    NewName,
    // The file replaces the existing file of that name (found without regard
    // to case, and keeping the spelling it has on disk) and takes over its
    // permission bits. When no such file exists, it is put there as NewName.
    Replace,
    // As NewName and Replace, but for a name given exactly, as a command
    // line gives it: only a file of that very spelling counts as existing,
    // and a file whose name differs in case is another file, left alone.
    ExactNewName,
    ExactReplace,
};

// A file being written: the handle of the temporary and where it goes. One
// still staged when it goes is discarded (dosDiscardStagedFile), so that no
// way out of a write leaves the temporary behind.
struct StagedFile {
    FileHandle handle;
    std::string temporary;  // path of the temporary file, beside the target
    std::string target;     // path the finished file is put at
    Placement placement = Placement::NewName;
    bool replacing = false;  // Replace with an existing file to replace
    bool setAside = false;   // the temporary is closed, its bytes not yet synced

    StagedFile() = default;
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
};

// Checks the target and opens a new temporary file beside it for writing.
// True with staged.handle open. On failure nothing is created and
// dosLastError() says why:
//   FileExists    NewName, and a file of that name exists in some case
//                 (ExactNewName: in that spelling);
//   AccessDenied  the name is something other than a regular file (a
//                 directory, device, FIFO or socket, a symbolic link to one of
//                 them or to nothing), or Replace of a read-only file, or the
//                 directory does not let the temporary be created;
//   Device        a device failure (the critical error has been raised);
//   others        as dosCreate reports them.
// The temporary's name begins with a point, so the directory search never
// lists it.
bool dosStageFile(const std::string& target, Placement placement, StagedFile& staged);

// Closes the temporary and puts it at its target (exclusively for NewName, by
// renaming over the existing file for Replace). The temporary is gone
// afterwards whatever happens; on failure the target is as it was before and
// dosLastError() says why (FileExists when a NewName target appeared
// meanwhile, Device after a device failure while closing or renaming).
// staged is emptied in every case.
bool dosPlaceStagedFile(StagedFile& staged);

// Many files written with one sync: each is staged, written and set aside
// (its temporary closed, so that no more descriptors are held than one), and
// then all are put in place together by dosPlaceStagedFiles.
//
// Closes the temporary without bringing its bytes onto the disk; the file
// stays staged. False, with the file discarded and dosLastError() saying
// why, when the close fails.
bool dosSetAsideStagedFile(StagedFile& staged);

// Puts the files at their targets: first one sync brings every temporary and
// the directories that hold them onto the disk, then each is put in place as
// dosPlaceStagedFile puts it (which syncs a file set aside on its own too).
// Nothing is in place until every byte is on the disk: when the sync fails,
// every file is discarded. The result for each file, in order: None when it
// is in place, else the error dosPlaceStagedFile would have left (Device
// for a failed sync). Every file is emptied.
std::vector<DosError> dosPlaceStagedFiles(std::vector<StagedFile>& files);

// Closes and removes the temporary; the target is untouched. Harmless on an
// empty StagedFile; staged is emptied. Leaves dosLastError() as it was, so
// that the failure which led here can still be read.
void dosDiscardStagedFile(StagedFile& staged);

// One piece of a file written by dosWriteWholeFile.
struct FilePiece {
    const void* bytes = nullptr;
    size_t size = 0;
};

enum class WholeFileResult {
    Written,        // every byte is in the file at its name
    Exists,         // NewName and the name is taken: nothing written
    CannotCreate,   // the target or the temporary could not be had (not a
                    // regular file, read-only, no access): nothing written
    DeviceOpening,  // device failure while staging: nothing written; may be
                    // tried again
    DiskFull,       // fewer bytes written than asked: nothing left behind
    DeviceWriting,  // device failure while writing, closing or placing:
                    // nothing left behind
};

// Stages the target, writes the pieces in order (one dosWrite each, stopping
// at the first failed or short one) and puts the file in place. written
// receives the bytes that reached the temporary.
WholeFileResult dosWriteWholeFile(const std::string& target, Placement placement,
                                  const FilePiece* pieces, size_t count, long& written);

}  // namespace korvex::platform
