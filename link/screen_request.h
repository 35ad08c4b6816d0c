// Asking the calculator for a copy of its display: the screen request, the
// calculator's acknowledgement, its data packet with the image, and this
// program's acknowledgement.
#pragma once

#include "link/byte_channel.h"
#include "link/screen_image.h"
#include "types/link_status.h"

namespace korvex::link {

// Fetches through channel the display image into image. The data packet is
// received at once: the calculator answers within the handshake time limit,
// without its user.
//
// kDone: the image is in image. Data shorter than 1024 bytes are padded with
// light pixels (0 bytes); of longer data the first 1024 bytes are the image.
// kTimeout or kUserAbort from the line driver (no answer in time, Esc);
// kBadMachineId a machine id other than 133 or 5; kWrongCommand a reply other
// than an acknowledgement and then a data packet; kPacketTooLong a data
// packet whose data and checksum would not fit 43000 bytes (refused before a
// byte of it is read); kChecksumError a checksum error, found by the
// calculator in the request or by this program in the data (a checksum-error
// packet is sent then).
//
// The caller arms the abort before, and disarms it and releases the lines
// after, whatever the result. On any failure image is left as it was.
LinkStatus requestScreenImage(ByteChannel& channel, ScreenImage& image);

}  // namespace korvex::link
