// Storing received variables as a new variable file, with the dialogs that
// storing may need: the name is taken (OVERWRITE, RENAME, SKIP, EXIT), a name
// typed on RENAME is reserved or malformed, a disk error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/link_status.h"
#include "varfile/var_types.h"

namespace korvex::varfile {

// Writes the n bytes of entries at first (n > 0) as the variable file path
// (a base name with ".47g" for a group file, the backup row's varFileName for
// a backup) with the default comment of kind (17 or 0). row is the status-list
// row whose name is the file's base name: a name typed on RENAME is written
// into it, and when screenRow is 0 or more that visible row of the status
// list shows the new name at once.
//   0 done; 4 the disk is full; 5 a disk error the user cancelled (or one
//   after the writing began); -4 the file cannot be created or opened a
//   device, or is read-only; -8 EXIT in a dialog; -9 SKIP, or Esc in the
//   FilenameDialog; 3 the file would be too large to read back.
// A store that does not end with 0 leaves nothing on disk: no partial file,
// and a file chosen for OVERWRITE stays as it was.
link::LinkStatus storeVariables(const std::string& path, const uint8_t* first, size_t n,
                                FileKind kind, int16_t row, int16_t screenRow);

}  // namespace korvex::varfile
