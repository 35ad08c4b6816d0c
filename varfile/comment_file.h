// Rewriting the comment of a variable file on disk: the whole file is read
// and checked first, then only its comment field is written, in place.
#pragma once

#include <string>

#include "types/link_status.h"
#include "varfile/comment_rewrite.h"

namespace korvex::varfile {

// Puts comment into the comment field of the variable file named path (the
// name exactly as it is on disk, a symbolic link leading to the file it names).
// Only bytes 11 to 52 change, with one positioned write that is then synced;
// the file stays the same file: its other names see the new comment, and its
// owner and mode are kept.
//   kDone         the file holds the new comment;
//   kCantOpen     the file cannot be opened for writing (gone, locked, no
//                 access, or read-only by its permission bits, for the
//                 superuser as well);
//   kInvalidFile  the file fails a check of a variable file (size,
//                 signature, length, checksum, entries);
//   kDiskFull     the comment could not be written whole, or not brought
//                 onto the disk;
//   kDiskError    a disk error, asked about in the disk-error prompt (Retry
//                 and Cancel around the open, Cancel only after it) and
//                 cancelled.
// After kCantOpen and kInvalidFile, and after kDiskFull or kDiskError before
// anything was written, the file is exactly as it was; a write cut short may
// leave the comment field partly rewritten, never anything else.
link::LinkStatus rewriteComment(const std::string& path, const CommentField& comment);

}  // namespace korvex::varfile
