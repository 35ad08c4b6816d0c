// Saving a display picture as a TIFF or EPS file, with the dialogs a save may
// need: the name is taken (OVERWRITE, RENAME, SKIP, EXIT) and a disk error.
// The Copy Display screen and the Receive screen (a lone print-screen image)
// both save this way.
//
// name is the file name to write, extension included ("COPYDISP.TIF",
// "PRTSCRN.EPS"). RENAME asks for a new base name in the FilenameDialog, whose
// field starts blank; the name typed there gets ".tif" or ".eps" appended and
// replaces name, and the status list's visible row `row` shows it at once
// (no row when row < 0).
// listed, when given, is the status-list entry whose name takes the typed
// name as well. Names are not checked against the reserved names here.
//
// The file appears complete or not at all: a failed save leaves no partial
// file behind, and a file chosen for OVERWRITE stays as it was.
//
// Results:
//    0  written (1482 bytes of TIFF, 5502 of EPS)
//    4  the disk is full
//    5  a disk error (the user cancelled, or it came while writing)
//   -4  the file cannot be created: the name is a device, a directory or
//       some other file that is not a regular one, or is read-only
//   -8  EXIT in the FileExistsDialog
//   -9  SKIP in the FileExistsDialog, or Esc in the FilenameDialog
#pragma once

#include <cstdint>
#include <string>

#include "link/link_status.h"
#include "link/screen_image.h"

namespace korvex::ui {
struct StatusListEntry;
}

namespace korvex::display_export {

link::LinkStatus writeTiff(std::string& name, const link::ScreenImage& picture, int16_t row,
                           ui::StatusListEntry* listed = nullptr);

// The title field holds the name the file is written under; the creation
// date is the comment clock's (varfile/default_comment.h).
link::LinkStatus writeEps(std::string& name, const link::ScreenImage& picture, int16_t row,
                          ui::StatusListEntry* listed = nullptr);

}  // namespace korvex::display_export
