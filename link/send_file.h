// Sending one variable file to the calculator, variable by variable, or a
// backup in its three parts.
#pragma once

#include <string>

#include "link/link_status.h"
#include "varfile/var_types.h"

namespace korvex::link {

// The longest entry header a variable-header packet of this program carries.
constexpr uint16_t kMaxSentHeaderLength = 28;

// Sends the file at path; kind is 17 for a group file, 0 for a backup.
// 0 when every variable went (or the calculator skipped one of a group file);
// -4, -7 or 5 from reading the file (nothing sent); -9 a variable of a file
// that is not a group file was skipped; -8 refused; -3 or -5 an unexpected
// reply; -6 a checksum error; -1 or -2 from the line driver. Arms the abort
// itself; the caller disarms it and releases the lines.
LinkStatus sendFile(const std::string& path, varfile::FileKind kind);

}  // namespace korvex::link
