// Saving a display picture as one whole TIFF, EPS or PNG file, the one save
// behind Copy Display, a lone print-screen image received and the capture
// command word. The file is written under a temporary name and appears
// complete or not at all: a failed save leaves no partial file behind, and
// a file chosen for OVERWRITE stays as it was.
//
// When the name is taken, conflict decides (varfile/name_conflict.h):
// OVERWRITE replaces the file, RENAME takes a whole new base name (not
// checked against the reserved names) with ".tif", ".eps" or ".png"
// appended, SKIP gives kSkipped and EXIT kNotAccepted. A device failure while preparing the
// file offers Retry and Cancel, one while writing Cancel only
// (platform/files/disk_call.h).
//
// Results (LinkStatus):
//   kDone         written (1482 bytes of TIFF, 5502 of EPS)
//   kDiskFull     the disk is full
//   kDiskError    a disk error (the user cancelled, or it came while writing)
//   kCantOpen     the file cannot be created: the name is a device, a
//                 directory or some other file that is not a regular one, or
//                 is read-only
//   kInvalidFile  nothing to write (a PNG scale outside 1 to kMaxPngScale)
//   kNotAccepted  EXIT
//   kSkipped      SKIP, or no new name given
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/screen_image.h"
#include "types/image_format.h"
#include "varfile/name_conflict.h"

namespace korvex::display_export {

// The format a file name's extension (in any case) names, or nothing.
std::optional<ImageFormat> imageFormatOf(const std::string& fileName);

struct ImageSaveOptions {
    int pngScale = 1;
    // The name as given, not the file layer's name without regard to case:
    // only a file of that very spelling counts as existing, and a file whose
    // name differs in case is another file, left alone.
    bool exactName = false;
};

// The bytes of the file: for EPS, title is the name in its title field and
// the creation date is the comment clock's (varfile/default_comment.h).
std::vector<uint8_t> imageFileBytes(ImageFormat format, const link::ScreenImage& picture,
                                    const std::string& title, int pngScale = 1);

// Writes picture as fileName in format; the result names the file written
// (or tried last).
varfile::SaveResult saveImage(ImageFormat format, const std::string& fileName,
                              const link::ScreenImage& picture, varfile::NameConflict& conflict,
                              const ImageSaveOptions& options = {});

}  // namespace korvex::display_export
