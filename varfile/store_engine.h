// Writing received variables as a new variable file, below the dialogs of
// storing: the file is prepared under its name (never replacing a file unless
// told to), then written with the default comment and checksum and put in
// place only when every byte is on disk. A store that fails leaves no file
// behind, and a file it was to replace stays as it was.
//
// Device failures raise the critical error (dos_file.h) during the call; the
// caller watches for it and shows the DiskErrorDialog: Retry and Cancel
// around openStoreFile, Cancel only after writeStoreFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files/staged_file.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "varfile/name_conflict.h"

namespace korvex::varfile {

// The first entry's header part that a store copies aside (its header length
// word and the H bytes behind it) holds at most this many bytes, so H is at
// most kMaxStoredHeaderLength.
constexpr size_t kMaxHeaderCopy = 20;
constexpr uint16_t kMaxStoredHeaderLength = kMaxHeaderCopy - 2;

enum class StoreOpen {
    Opened,       // ready for writeStoreFile
    Exists,       // a file of that name exists (in some letter case)
    Refused,      // the name is not a regular file, the file is read-only,
                  // or the file cannot be created: kCantOpen
    DeviceError,  // a device failure; the critical error has been raised
};

// A store under way.
struct StoreFile {
    platform::StagedFile staged;
};

// Prepares path for a store. overwrite false: an existing file gives Exists.
// overwrite true: an existing file is to be replaced; it must be a regular
// file that is not read-only, else Refused. Nothing on disk changes here.
StoreOpen openStoreFile(const std::string& path, bool overwrite, StoreFile& file);

// Writes the variable file for the n bytes of entries that begin at first
// (the first entry's header part goes through a copy, as writeVarFile takes
// it), with the default comment of kind, and puts it at its name.
//   kDone          the file is complete under its name;
//   kDiskFull      fewer bytes were written than the file holds (the disk is
//                  full);
//   kDiskError     a device failure while writing, closing or putting the
//                  file in place (the critical error has been raised);
//   kFileTooLarge  the file would be 43000 bytes or more, too large for any
//                  reader;
//   kCantOpen      the file could not be put at its name (it appeared
//                  meanwhile, or the directory refused);
//   kInvalidFile   the entries do not make a file (n is 0, or the first
//                  header is shorter than 2 bytes or longer than
//                  kMaxStoredHeaderLength).
// In every case but kDone nothing is left behind. file is finished either way.
link::LinkStatus writeStoreFile(StoreFile& file, FileKind kind, const uint8_t* first, size_t n);

// Gives up a store opened but not written.
void abandonStoreFile(StoreFile& file);

// Opens and writes in one step, for callers that ask nobody: an existing file
// is replaced only with overwrite, else the store is kSkipped; a refused
// name is kCantOpen, a device error while opening kDiskError; otherwise
// writeStoreFile's result.
link::LinkStatus storeWithoutAsking(const std::string& path, FileKind kind, const uint8_t* first,
                                    size_t n, bool overwrite);

// Stores that are put in place together, with one sync for all of them
// (split): each is opened and written as storeWithoutAsking does it, and
// none is at its name until every one of them is on the disk.
class StoreBatch {
  public:
    // Opens and writes the store beside its name: kDone when it waits for
    // place(), else storeWithoutAsking's result (nothing left behind).
    link::LinkStatus add(const std::string& path, FileKind kind, const uint8_t* first, size_t n,
                         bool overwrite);
    // Brings every store added with kDone onto the disk and puts it in place:
    // their results (writeStoreFile's), in the order they were added.
    // When the sync fails none is in place.
    std::vector<link::LinkStatus> place();

  private:
    std::vector<platform::StagedFile> files_;
};

// Writes the entries in bytes (not empty) as the variable file path (a base
// name with ".47g" for a group file, varFileName for a single variable or a
// backup) with the default comment of kind. When the name is taken, conflict
// decides: OVERWRITE replaces the file, RENAME takes a new base name (which
// must pass checkFileName, else conflict is asked again) with path's
// extension, SKIP gives kSkipped and EXIT kNotAccepted. A device failure
// while preparing the file offers Retry and Cancel
// (platform/files/disk_call.h), one while writing Cancel only.
//   kDone done; kDiskFull the disk is full; kDiskError a disk error the user
//   cancelled (or one after the writing began); kCantOpen the file cannot be
//   created or opened a device, or is read-only; kNotAccepted EXIT; kSkipped
//   SKIP, or no new name given; kFileTooLarge the file would be too large to
//   read back; kInvalidFile the entries make no file.
// The result names the file last tried. A store that does not end with kDone
// leaves nothing on disk: no partial file, and a file chosen for OVERWRITE
// stays as it was.
SaveResult storeVariables(const std::string& path, std::span<const uint8_t> bytes, FileKind kind,
                          NameConflict& conflict);

// The base name of a file name: no directory, no extension.
std::string baseNameOfFile(const std::string& fileName);

}  // namespace korvex::varfile
