// What to do about a file name that is taken: the answer of the
// FileExistsDialog and the BadFilenameDialog on the screens, and of the
// command words' options, to the store and the image save
// (varfile/name_conflict.h). A plain code, usable from every floor.
#pragma once

namespace korvex::varfile {

enum class ConflictChoice { Overwrite, Rename, Skip, Exit };

}  // namespace korvex::varfile
