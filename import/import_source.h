// Reading the text file an import is made from: the whole file, as bytes,
// under the critical-error convention. The bytes are handed to
// parseAsciiImport (ascii_import.h), which reads them as DOS text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/link_status.h"

namespace korvex::ascii_import {

// Reads the file named name (found without regard to case) into text,
// stopping after the first block that holds a Ctrl-Z, which ends DOS text.
//   0  text holds the file;
//  -4  the file cannot be opened or read;
//   5  a disk error the user cancelled: Retry and Cancel around the open,
//      Cancel only once reading has begun.
// text is empty unless the result is 0.
link::LinkStatus readImportSource(const std::string& name, std::vector<uint8_t>& text);

}  // namespace korvex::ascii_import
