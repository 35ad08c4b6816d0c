// The text-entry dialogs. Each shows its prompt and one field, lets the user
// edit the field (see text_entry.h) and returns 0 with the entered text, or -1
// for Esc, leaving the caller's text unchanged. The cursor is visible only
// while the field is being edited. Keys typed ahead reach the field, and a
// paste replaces the field from the cursor on, as if its characters had been
// typed; menus and boxes, in contrast, drop keys typed before they ask
// (flushKeys) and every paste.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvex::ui {

class Desktop;

// A DOS base name of up to 8 characters in InputBoxWindow: letters (taken as
// upper case), digits and the apostrophe, no digit or apostrophe first. The
// field starts with initial (cut to 8 characters) when given, else blank.
// The name ends at the first space; Enter on an empty name keeps the dialog
// open.
int FilenameDialog(Desktop& d, std::string& name, const char* initial = nullptr);

// A file name of up to 12 characters in InputBoxWindow: letters (taken as
// upper case), digits and the full stop. Ends at the first space.
int ImportFilenameDialog(Desktop& d, std::string& name);

// A directory path of up to 63 characters in WideInputWindow, starting as
// initial (the data directory, as the callers offer it). Letters keep the
// case they were typed in (paths are case-sensitive here) and the path ends
// at its trailing spaces, so that a directory whose name holds a space can be
// kept. When Enter is pressed on the field as it was offered, path is the
// whole of initial, even one too long to be shown in full.
int PathnameDialog(Desktop& d, std::string& path, std::string_view initial);

// The 42-character comment of a variable file in WideInputWindow, starting as
// current (cut or padded with spaces to 42). Any printable character, and
// the characters of code page 437 beyond ASCII (é, ü, £, ...), case
// unchanged; a space is an ordinary character here. comment receives all 42
// characters, trailing spaces included.
int CommentDialog(Desktop& d, std::string_view current, std::string& comment);

}  // namespace korvex::ui
