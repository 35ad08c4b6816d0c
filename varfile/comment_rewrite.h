// Replacing the 42-character comment of a variable file held whole in
// memory. The comment is not covered by the checksum, so only bytes 11 to 52
// change; the data section, its length and its checksum stay as they were.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "types/link_status.h"
#include "varfile/var_file.h"

namespace korvex::varfile {

using CommentField = std::array<uint8_t, kCommentSize>;

// A comment as typed: the text padded with spaces to 42 characters (cut at
// 42), without a terminator.
CommentField typedCommentField(std::string_view text);

// Checks the whole file image of `length` bytes as readVarFile does (size
// below 43000, signature, length N + 57, checksum, entries) and on success
// puts the comment into its comment field.
// kDone: the image now holds the new comment. kInvalidFile: the file fails a
// check; the image is left exactly as it was.
link::LinkStatus rewriteCommentImage(uint8_t* image, size_t length, const CommentField& comment);

}  // namespace korvex::varfile
