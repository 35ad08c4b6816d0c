#include "link/receive_engine.h"

#include "link/packets.h"
#include "varfile/store_engine.h"

namespace korvex::link {

namespace {

constexpr int kBackupParts = 3;
constexpr varfile::VarType kNoType = 0xFF;
// A header up to its type byte: data length and type.
constexpr uint16_t kHeaderWithType = 3;
// A header up to its name length: data length, type and name length.
constexpr uint16_t kHeaderWithName = 4;

const char* fixedName(varfile::VarType type) {
    switch (type) {
        case varfile::vartype::kDisplayImage:
            return "PRTSCRN";
        case varfile::vartype::kFunctionRange:
            return "Func";
        case varfile::vartype::kPolarRange:
            return "Polar";
        case varfile::vartype::kParametricRange:
            return "Param";
        case varfile::vartype::kDiffEquationRange:
            return "DifEq";
        case varfile::vartype::kZoomRecallRange:
            return "ZRCL";
        case varfile::vartype::kBackup:
            return kBackupName;
        default:
            return nullptr;
    }
}

}  // namespace

void ReceiveEngine::reset() {
    pending_ = false;
    writePos_ = 0;
    partSize_ = 0;
    pendingType_ = 0;
    lastSize_ = 0;
    lastName_.clear();
    pendingStart_ = 0;
    pendingHeaderLength_ = 0;
}

// Stores the length word of a packet with data at writePos, then its data;
// their checksum lands behind them and is overwritten by whatever comes next.
// The length word is stored also for a packet without data, so that the entry
// keeps its layout.
// The checksum may land in the two bytes behind the room: it is never kept.
LinkStatus ReceiveEngine::takeBlock(uint16_t length) {
    const size_t left = writePos_ <= room_ ? room_ - writePos_ : 0;
    if (2 + static_cast<size_t>(length) > left) return status::kPacketTooLong;
    PacketHeader header;
    header.length = length;
    const LinkStatus result =
        receivePacketData(channel_, header, buffer_ + writePos_ + 2, left - 2 + kChecksumBytes);
    if (result != status::kDone) return result;
    varfile::writeWord(buffer_ + writePos_, length);
    writePos_ += 2 + static_cast<size_t>(length);
    partSize_ = static_cast<uint16_t>(partSize_ + length + 2);
    return status::kDone;
}

// One data packet of the pending variable: of any length the room takes for
// a backup part, of the announced length for a variable (exact set). A
// variable's packet of another length is damaged: it is read to its end, so
// that the calculator has finished sending, kept nowhere, and answered with
// the checksum-error packet.
LinkStatus ReceiveEngine::takeDataPacket(size_t announced, bool exact) {
    PacketHeader header;
    LinkStatus result = receivePacketHeader(channel_, header);
    if (result != status::kDone) return result;
    if (header.command != command::kData) return status::kWrongCommand;
    if (exact && header.length != announced) {
        uint8_t first = 0;
        result = receivePacketFirstByte(channel_, header, first);
        if (result != status::kDone) return result;
        sendChecksumError(channel_);
        return status::kLengthMismatch;
    }
    if (header.length > announced) return status::kPacketTooLong;
    result = takeBlock(header.length);
    if (result != status::kDone) return result;
    return sendAck(channel_);
}

LinkStatus ReceiveEngine::takePending() {
    LinkStatus result = sendCts(channel_);
    if (result == status::kDone) result = getAck(channel_);
    if (result != status::kDone) return result;
    if (pendingType_ == varfile::vartype::kBackup) {
        // The parts' lengths are the backup's own business: only the room
        // bounds them.
        for (int part = 0; part < kBackupParts; ++part) {
            result = takeDataPacket(room_, false);
            if (result != status::kDone) return result;
        }
        lastSize_ = partSize_;
        pending_ = false;
        return status::kDone;
    }
    const size_t announced = pendingHeaderLength_ >= 2 ? varfile::readWord(pendingHeader()) : 0;
    result = takeDataPacket(announced, true);
    if (result != status::kDone) return result;
    lastSize_ = partSize_;
    if (pendingType_ == varfile::vartype::kDisplayImage) {
        pending_ = false;
        return status::kDone;
    }
    partSize_ = 0;
    return takeHeader();
}

void ReceiveEngine::nameAnnounced() {
    if (const char* name = fixedName(pendingType_)) {
        lastName_ = name;
        return;
    }
    lastName_.clear();
    if (pendingHeaderLength_ < kHeaderWithName) return;
    const uint8_t* h = pendingHeader();
    size_t n = h[3];
    if (n > varfile::kMaxNameLength) n = varfile::kMaxNameLength;
    if (kHeaderWithName + n > pendingHeaderLength_) n = pendingHeaderLength_ - kHeaderWithName;
    lastName_.assign(reinterpret_cast<const char*>(h + kHeaderWithName), n);
}

LinkStatus ReceiveEngine::takeHeader() {
    pending_ = false;
    LinkStatus result = channel_.waitForPeer();
    if (result != status::kDone) return result;
    PacketHeader header;
    result = receivePacketHeader(channel_, header);
    if (result != status::kDone) return result;
    if (header.command == command::kEot) return sendAck(channel_);
    if (header.command != command::kVarHeader) return status::kWrongCommand;

    const size_t start = writePos_;
    result = takeBlock(header.length);
    if (result != status::kDone) return result;
    pendingStart_ = start;
    pendingHeaderLength_ = header.length;
    pendingType_ = header.length >= kHeaderWithType ? pendingHeader()[2] : kNoType;
    result = sendAck(channel_);
    if (result != status::kDone) return result;
    pending_ = true;
    nameAnnounced();
    return status::kDone;
}

LinkStatus ReceiveEngine::receiveStep() {
    if (pending_) return takePending();
    writePos_ = 0;
    partSize_ = 0;
    return takeHeader();
}

bool ReceiveEngine::pendingStorable() const {
    if (!pending_) return false;
    const uint16_t h = pendingHeaderLength_;
    if (h < kHeaderWithType || h > varfile::kMaxStoredHeaderLength) return false;
    const uint8_t* header = pendingHeader();
    if (pendingType_ == varfile::vartype::kBackup) return true;
    if (h >= kHeaderWithName) {
        const size_t n = header[3];
        if (n > varfile::kMaxNameLength || kHeaderWithName + n > h) return false;
    } else if (pendingType_ != varfile::vartype::kDisplayImage) {
        return false;
    }
    // The data length word and the data; their checksum may land behind the
    // room.
    const size_t needed = 2 + static_cast<size_t>(varfile::readWord(header));
    return writePos_ <= room_ && needed <= room_ - writePos_;
}

}  // namespace korvex::link
