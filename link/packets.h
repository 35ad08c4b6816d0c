// Packets on the link: a 4-byte header (machine id, command, 16-bit length)
// and, for the variable header, data and skip/refuse commands, the data bytes
// followed by their 16-bit checksum. These operations build, send, receive
// and check packets; the conversations made of them live in the send,
// receive and display-request engines.
//
// The bytes go through the channel each operation is handed (byte_channel.h):
// a Line in the program, an in-memory pipe in tests and fuzz targets.
//
// Every operation ends at its first failure and returns its LinkStatus;
// nothing is ever sent again. Line-driver failures (kTimeout, kUserAbort for
// Esc) pass through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/byte_channel.h"
#include "types/link_status.h"

namespace korvex::link {

// The sender named in the first byte of every packet.
namespace machine {
constexpr uint8_t kProgram = 5;       // every packet this program sends
constexpr uint8_t kCalculator = 133;  // the calculator
}  // namespace machine

// The command byte of a packet.
namespace command {
constexpr uint8_t kVarHeader = 0x06;      // 6: data = the variable's header
constexpr uint8_t kClearToSend = 0x09;    // 9
constexpr uint8_t kData = 0x15;           // 21: data = the variable's data or a backup part
constexpr uint8_t kSkipRefuse = 0x36;     // 54: data = one reason byte
constexpr uint8_t kAck = 0x56;            // 86
constexpr uint8_t kChecksumError = 0x5A;  // 90
constexpr uint8_t kScreenRequest = 0x6D;  // 109
constexpr uint8_t kEot = 0x92;            // 146: end of transmission
}  // namespace command

// Reasons carried by a skip/refuse packet.
constexpr uint8_t kRefuseReason = 1;  // the reason this program always sends
constexpr uint8_t kSkipReason = 2;    // from the calculator: skip this variable only

// The longest variable header sendVarHeader puts into one block. Longer
// headers are refused with kInvalidFile before anything is sent.
constexpr uint16_t kMaxVarHeaderLength = 256;

// The four header bytes of a received packet.
struct PacketHeader {
    uint8_t machineId = 0;
    uint8_t command = 0;
    uint16_t length = 0;  // number of data bytes behind the header
};

// The fixed prefixes: 5, 6 (the start of every variable-header packet this
// program sends) and the whole screen request 5, 109, 0, 0.
constexpr std::array<uint8_t, 2> kVarHeaderPrefix = {machine::kProgram, command::kVarHeader};
constexpr std::array<uint8_t, 4> kScreenRequest = {machine::kProgram, command::kScreenRequest, 0,
                                                   0};
// Sends the screen request as one block.
LinkStatus sendScreenRequest(ByteChannel& channel);

// The 4-byte packets without data, each sent as one block.
LinkStatus sendAck(ByteChannel& channel);            // 5, 86, 0, 0
LinkStatus sendCts(ByteChannel& channel);            // 5, 9, 0, 0
LinkStatus sendEot(ByteChannel& channel);            // 5, 146, 0, 0
LinkStatus sendChecksumError(ByteChannel& channel);  // 5, 90, 0, 0

// Receives the 4 bytes of a reply and reads nothing more, whatever its length
// field says: kDone for an acknowledgement, kChecksumError for a checksum
// error, kWrongCommand for any other command, kBadMachineId for a machine id
// other than 133 or 5, or the receive status.
LinkStatus getAck(ByteChannel& channel);

// sendEot, then getAck when the send went through.
LinkStatus sendEotGetAck(ByteChannel& channel);

// Refuses an announced variable: sends 5, 54, 1, 0, 1, 1, 0 (length 1, reason
// 1, checksum 1) as one block, then getAck when the send went through.
LinkStatus refuseVariable(ByteChannel& channel);

// Receives the 4 header bytes into header: kDone when the machine id is 133
// or 5, else kBadMachineId (header is filled in either case); or the receive
// status. The caller tests the command.
LinkStatus receivePacketHeader(ByteChannel& channel, PacketHeader& header);

// Receives the data announced by header into buffer, which has room bytes
// free. For a length L of 0 nothing is read (no data, no checksum) and the
// result is kDone. Otherwise the L data bytes and the 2 checksum bytes
// behind them land at buffer[0 .. L+1]; when L + 2 exceeds room the result is
// kPacketTooLong before anything is read. A damaged checksum sends a
// checksum-error packet and gives kChecksumError.
LinkStatus receivePacketData(ByteChannel& channel, const PacketHeader& header, uint8_t* buffer,
                             size_t room);

// Reads all the data announced by header and their checksum, whatever the
// length, keeping only the first data byte in first (left as it is when there
// are no data); the checksum is not tested. For the reason of a skip/refuse
// packet, which a calculator may send with more data behind it.
LinkStatus receivePacketFirstByte(ByteChannel& channel, const PacketHeader& header, uint8_t& first);

// Sends a variable-header packet as one block of H + 6 bytes: 5, 6, H (2
// bytes), the H header bytes and their checksum. A header of length 0 goes
// out as the 4 bytes 5, 6, 0, 0 with no checksum. A header longer than
// kMaxVarHeaderLength gives kInvalidFile and nothing is sent.
LinkStatus sendVarHeader(ByteChannel& channel, const uint8_t* header, uint16_t length);

// Sends a data packet as three blocks: 5, 21, L (2 bytes); the L data bytes;
// their checksum (2 bytes). With L = 0 only the first block goes out, since a
// packet without data carries no checksum. The first failure, else kDone.
LinkStatus sendDataPacket(ByteChannel& channel, const uint8_t* data, uint16_t length);

}  // namespace korvex::link
