// The display image inside a received entry: a print-screen image arrives as
// a variable whose data are the display, stored in the receive buffer as an
// entry of a variable file's data section (header length H, the H header
// bytes, data length D, the D data bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/screen_image.h"

namespace korvex::link {

// The image held by the entry of size bytes at entry: its data, of which at
// most D bytes and only those inside the entry are taken, cut at 1024 and
// padded with light pixels (0 bytes). An entry too short to hold its own
// lengths gives a light image. Nothing outside the size bytes is read.
ScreenImage screenImageFromEntry(const uint8_t* entry, size_t size);

}  // namespace korvex::link
