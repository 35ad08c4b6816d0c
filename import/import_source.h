// Reading the text file an import is made from, block by block under the
// critical-error convention, into an AsciiImportReader (ascii_import.h),
// which reads the blocks as DOS text. Reading stops as soon as the reader
// wants no more: at the shape's limit, a syntax error or a Ctrl-Z.
#pragma once

#include <string>

#include "import/ascii_import.h"
#include "types/link_status.h"

namespace korvex::ascii_import {

// Reads the file named name (found without regard to case) into reader, as
// far as the reader wants it.
//   kDone      the reader has had the text (reader.finish() gives the
//              result);
//   kCantOpen  the file cannot be opened or read;
//   kDiskError a disk error the user cancelled: Retry and Cancel around the
//              open, Cancel only once reading has begun.
// Unless the result is kDone, what the reader has had is to be thrown away.
link::LinkStatus readImportSource(const std::string& name, AsciiImportReader& reader);

}  // namespace korvex::ascii_import
