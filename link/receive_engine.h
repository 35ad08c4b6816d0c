// Receiving what the calculator's user sends, one step of the conversation
// per call: variables, a backup, or a print-screen image. Everything lands in
// the receive buffer as the entries of a variable file's data section, back
// to back from its start: for a variable its header length H, the H header
// bytes, its data length D and the D data bytes; for a backup H, the header
// and its three parts, each a 16-bit length and its bytes.
//
// The engine has two states. Waiting for a header (pending clear), a call
// waits without a time limit for the calculator, takes the next packet and,
// for a variable header, stores and acknowledges it and returns kDone with
// pending set; an end of transmission is acknowledged and ends the transfer
// (kDone with pending clear). Holding an announced variable (pending set), the caller
// decides: calling receiveStep again sends clear to send, takes the data
// (three parts for a backup), acknowledges them and goes straight on to the
// next header; refusing it is refuseVariable (packets.h), which ends the
// transfer. A backup and a print-screen image end the transfer without an
// end of transmission.
//
// What is stored is checked first: a packet whose data would not fit the room
// left ends the transfer with kPacketTooLong before any byte of it is read,
// and so does a backup part longer than the room. A variable's data packet
// must carry exactly the data length its header announced: any other length
// is a damaged transfer, as a checksum that does not match is. The
// packet is read to its end and kept nowhere, the calculator gets the
// checksum-error answer, and the transfer ends with kLengthMismatch.
// pendingStorable() tells the caller whether an announced variable can be
// taken at all.
//
// The caller arms the abort before each call, disarms it and releases the
// lines after it. Failures end the conversation (packets.h); nothing is sent
// after them except the checksum-error packet after damaged data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/byte_channel.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "varfile/var_file.h"

namespace korvex::link {

// The part of a receive buffer (kFileBufferSize bytes) that received entries
// may fill: a group file holding all of them stays below the 43000 bytes
// every reader accepts. The checksum of the packet that fills it lands in the
// two bytes behind it.
constexpr size_t kReceiveRoom = varfile::kFileBufferSize - varfile::kFileOverhead - 1;
constexpr size_t kChecksumBytes = 2;
static_assert(kReceiveRoom + kChecksumBytes <= varfile::kFileBufferSize);

// The name a backup is shown and stored by (BACKUP.47B).
constexpr char kBackupName[] = "BACKUP";

class ReceiveEngine {
  public:
    // Receives through channel entries into the first room bytes of buffer,
    // which must hold room + kChecksumBytes bytes: the checksum of the last
    // packet may land behind the entries. Before each header the engine waits
    // for the calculator without a time limit (channel.waitForPeer).
    ReceiveEngine(ByteChannel& channel, uint8_t* buffer, size_t room)
        : channel_(channel), buffer_(buffer), room_(room) {}

    // Back to waiting for a first header, with nothing announced.
    void reset();

    // The next part of the conversation: kDone, or the failure that ended it.
    // After kDone, pending() says whether a variable was announced (lastName,
    // pendingType) or the transfer is over. Each call that completes a
    // variable sets lastSize.
    LinkStatus receiveStep();

    bool pending() const { return pending_; }
    // The third header byte of the announced variable (0xFF when the header
    // is shorter than 3 bytes and names no type).
    varfile::VarType pendingType() const { return pendingType_; }
    // The name the announced variable is shown and stored by: PRTSCRN, Func,
    // Polar, Param, DifEq, ZRCL or BACKUP for the types that carry none, else
    // the name bytes of its header (at most 8).
    const std::string& lastName() const { return lastName_; }
    // Bytes in the buffer of the variable completed last: H + D + 4, or the
    // whole backup entry.
    uint16_t lastSize() const { return lastSize_; }

    // The announced variable's header as it came (H bytes).
    const uint8_t* pendingHeader() const { return buffer_ + pendingStart_ + 2; }

    // True when the announced variable can be taken and stored whole: its
    // header makes an entry the file readers accept (a type; for a variable
    // other than a backup a name of at most 8 characters inside the header,
    // which may lack the name length only for a print-screen image), the
    // store can copy it (kMaxStoredHeaderLength), and for a variable other
    // than a backup its announced data fit the room left.
    bool pendingStorable() const;

    // Where the next received bytes go: the end of what is stored.
    size_t writePos() const { return writePos_; }

  private:
    LinkStatus takeHeader();
    LinkStatus takePending();
    LinkStatus takeDataPacket(size_t announced, bool exact);
    LinkStatus takeBlock(uint16_t length);
    void nameAnnounced();

    ByteChannel& channel_;
    uint8_t* buffer_;
    size_t room_;
    bool pending_ = false;
    size_t writePos_ = 0;
    uint16_t partSize_ = 0;
    varfile::VarType pendingType_ = 0;
    uint16_t lastSize_ = 0;
    std::string lastName_;
    size_t pendingStart_ = 0;
    uint16_t pendingHeaderLength_ = 0;
};

}  // namespace korvex::link
