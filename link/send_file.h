// Sending one variable file to the calculator, variable by variable, or a
// backup in its three parts.
#pragma once

#include <cstdint>
#include <string>

#include "link/byte_channel.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::link {

// The longest entry header a variable-header packet of this program carries.
constexpr uint16_t kMaxSentHeaderLength = 28;

// Sends the file at path through channel; kind is kind::kGrouped for a group file,
// kind::kBackup for a backup.
// kDone when every variable went (or the calculator skipped one of a group
// file); kCantOpen, kInvalidFile or kDiskError from reading the file (nothing
// sent); kSkipped a variable of a file that is not a group file was skipped;
// kNotAccepted refused; kWrongCommand or kBadMachineId an unexpected reply;
// kChecksumError a checksum error; kTimeout or kUserAbort from the line
// driver. The abort is armed while the file goes; the caller releases the
// lines.
LinkStatus sendFile(ByteChannel& channel, const std::string& path, varfile::FileKind kind);

// The conversation of sendFile on a file image already in memory that
// checkVarFileImage accepted (the bytes readVarFile gave): kInvalidFile for
// a header too long for the packet, else the results of the conversation as
// above. The abort is neither armed nor disarmed here. For sendFile and for
// driving the conversation from bytes in memory.
LinkStatus sendFileImage(ByteChannel& channel, const uint8_t* image, varfile::FileKind kind);

}  // namespace korvex::link
