// The display picture as an Encapsulated PostScript file: a fixed text
// template with the file name, the date and the time put in, and the picture
// as 64 lines of hexadecimal text. It prints the 128 x 64 picture as a framed
// rectangle of 167 x 100 points, black on white.
//
// Every line ends in CR LF, the last one too; the file is always 5502 bytes:
// template lines 1-72 (2085 bytes), 64 picture lines of 50 bytes, template
// lines 73-80 (217 bytes). A picture line is, for each of the row's 16 bytes,
// a space and two lower-case hexadecimal digits. The bytes go out as the
// display holds them; the transfer function set up in the template makes a
// dark pixel print black.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "link/screen_image.h"
#include "varfile/default_comment.h"

namespace korvex::display_export {

constexpr size_t kEpsFileSize = 5502;
constexpr size_t kEpsTitleSize = 12;
constexpr size_t kEpsTemplateLines = 80;
// The picture lines go in behind this many template lines.
constexpr size_t kEpsLinesBeforePicture = 72;

// The template, line by line, without line ends. Lines 4 and 5 (indices 3
// and 4) hold only the text before their fields. Some lines end in spaces
// that belong to the format (line 45 is three spaces, line 68 ends in 26).
extern const std::array<std::string_view, kEpsTemplateLines> kEpsTemplate;

// The 12-character title field: the name, cut to 12 characters or padded
// with spaces on the right. Each byte outside printable ASCII, and each of
// ( ) \ % < > [ ] { } /, is written as '?', so that no name can end the
// comment line or give it a meaning; the file keeps its own name.
std::string epsTitleField(std::string_view fileName);

// The whole file for a picture saved under fileName (the name as it is
// written, e.g. "COPYDISP.EPS"), created at the local date and time `when`
// (MM/DD/YY and HH:MM, the year modulo 100).
std::string buildEps(const link::ScreenImage& picture, std::string_view fileName,
                     const varfile::CommentDateTime& when);

}  // namespace korvex::display_export
