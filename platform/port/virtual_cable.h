// The virtual cable: a 4096-byte file, memory-mapped shared by the program
// (the PC end) and a calculator end in another process or thread.
//
// Layout (other programs attach to it, so it stays exactly so):
//   bytes 0-7    the magic "ZQCABLE1"
//   byte  8      the PC end's data register, as last written
//   byte  9      the calculator end's release bits
//   bytes 12-15  the PC end's write count (32-bit little-endian, wrapping)
//   bytes 16-19  the calculator end's write count
//   bytes 10-11, 20-4095  zero, reserved
// In bytes 8 and 9, bit 0 set releases wire 0 and bit 1 set releases wire 1; a
// clear bit pulls that wire low. Wire k is high exactly when bit k is set in
// both bytes. Each end adds 1 to its own count right after every store of its
// byte.
//
// A release is never missed. Either end may be descheduled for a while, and a
// peer that releases a wire and pulls one again at once would then never be
// seen released. In the handshake every pull is followed by a release before
// the next pull, so a reading that finds a pull written after the pull it
// reported last (the other end's count two or more past the count at which
// that pull was first seen, or a pull of the other wire) reports both of the
// other end's wires released for that one reading. A reading loads the other
// end's count, then its byte, then the count again, and repeats while the two
// counts differ. Every access is a single atomic load or store.
//
// A file cut short under the mapping does not end the program: the port is
// then lost() (it reads as an idle cable with nobody at the other end), and
// replaced() tells also a file removed or made again since it was opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/port/port_backend.h"
#include "platform/port/port_failure.h"

namespace korvex::platform {

namespace cable {
constexpr size_t kFileSize = 4096;
constexpr char kMagic[] = "ZQCABLE1";  // 8 bytes, without the terminating zero
constexpr size_t kMagicSize = 8;
constexpr size_t kPcDataOffset = 8;
constexpr size_t kCalcDataOffset = 9;
constexpr size_t kPcCountOffset = 12;
constexpr size_t kCalcCountOffset = 16;
}  // namespace cable

// The PC end of a cable file. Opens the file, creating it when missing; a
// missing or empty file is given the magic and both bytes 8 and 9 set to 3.
// Null when the file cannot be had, or is not empty and not a cable (other
// than 4096 bytes, or without the magic): such a file is left as it was, and
// *failure (when given) says why.
std::unique_ptr<PortBackend> openVirtualCable(const std::string& path,
                                              PortFailure* failure = nullptr);

}  // namespace korvex::platform
