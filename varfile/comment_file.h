// Rewriting the comment of a variable file on disk: the whole file is read
// and checked first, and the changed file is written in one piece, so that a
// failure leaves the old file as it was.
#pragma once

#include <string>

#include "link/link_status.h"
#include "varfile/comment_rewrite.h"

namespace korvex::varfile {

// Puts comment into the comment field of the variable file named path (the
// name exactly as it is on disk). Only bytes 11 to 52 change; the data
// section, its length and its checksum are copied as they were, and the file
// keeps its permissions. Uses the file buffer.
//   0  the file holds the new comment;
//  -4  the file cannot be opened for writing (gone, read-only, locked), or
//      the changed file cannot be put in its place;
//  -7  the file fails a check of a variable file (size, signature, length,
//      checksum, entries);
//   4  the disk is too full for the changed file;
//   5  a disk error, asked about in the disk-error prompt (Retry and Cancel
//      around the open, Cancel only after it) and cancelled.
// In every case but 0 the file on disk is exactly as it was.
link::LinkStatus rewriteComment(const std::string& path, const CommentField& comment);

}  // namespace korvex::varfile
