/*
 * Builds a space-padded comment field and puts it into a file image that passes its check.
 */
#include "varfile/comment_rewrite.h"

#include <algorithm>

namespace korvex::varfile {

CommentField typedCommentField(std::string_view text) {
    CommentField field;
    // Filled first, so "AB" is followed by 40 spaces.
    field.fill(' ');
    const size_t n = std::min(text.size(), kCommentSize);
    for (size_t i = 0; i < n; ++i) field[i] = static_cast<uint8_t>(text[i]);
    return field;
}

link::LinkStatus rewriteCommentImage(uint8_t* image, size_t length, const CommentField& comment) {
    // Checked before anything is written.
    const link::LinkStatus checked = checkVarFileImage(image, length);
    if (checked != link::status::kDone) return checked;
    std::copy(comment.begin(), comment.end(), image + kCommentOffset);
    return link::status::kDone;
}

}  // namespace korvex::varfile
