#include "link/send_file.h"

#include "link/line_driver.h"
#include "link/packets.h"
#include "varfile/var_file.h"

namespace korvex::link {

namespace {

// Every entry header must fit the variable-header packet before anything is
// sent; a backup has one entry.
bool headersFit(const uint8_t* p, const uint8_t* end, bool backup) {
    if (backup) return varfile::readWord(p) <= kMaxSentHeaderLength;
    while (p < end) {
        if (varfile::readWord(p) > kMaxSentHeaderLength) return false;
        p = varfile::nextVarEntry(p);
    }
    return true;
}

// The header of an entry, then the calculator's acknowledgement, then its
// answer once its user has decided.
LinkStatus announce(ByteChannel& channel, const uint8_t* entry, PacketHeader& reply) {
    const uint16_t h = varfile::readWord(entry);
    LinkStatus s = sendVarHeader(channel, entry + 2, h);
    if (s != status::kDone) return s;
    s = getAck(channel);
    if (s != status::kDone) return s;
    s = channel.waitForPeer();
    if (s != status::kDone) return s;
    return receivePacketHeader(channel, reply);
}

// Reads the data of a skip/refuse reply, however many, and acknowledges it:
// LinkStatus::kDone with the reason byte (the first) in reason, or the
// status of the step that failed.
LinkStatus takeRefusal(ByteChannel& channel, const PacketHeader& reply, uint8_t& reason) {
    // A reply without data carries no reason; it cannot be a skip.
    reason = kRefuseReason;
    const LinkStatus s = receivePacketFirstByte(channel, reply, reason);
    if (s != status::kDone) return s;
    return sendAck(channel);
}

LinkStatus sendBackup(ByteChannel& channel, const uint8_t* entry, const uint8_t* end) {
    PacketHeader reply;
    LinkStatus s = announce(channel, entry, reply);
    if (s != status::kDone) return s;
    if (reply.command == command::kClearToSend) {
        s = sendAck(channel);
        if (s != status::kDone) return s;
        const uint8_t* p = entry + 2 + varfile::readWord(entry);
        while (p < end) {
            const uint16_t length = varfile::readWord(p);
            s = sendDataPacket(channel, p + 2, length);
            if (s != status::kDone) return s;
            s = getAck(channel);
            if (s != status::kDone) return s;
            p += 2 + length;
        }
        return status::kDone;
    }
    if (reply.command == command::kSkipRefuse) {
        uint8_t reason = 0;
        const LinkStatus taken = takeRefusal(channel, reply, reason);
        return taken != status::kDone ? taken : status::kNotAccepted;
    }
    return status::kWrongCommand;
}

LinkStatus sendVariables(ByteChannel& channel, const uint8_t* p, const uint8_t* end,
                         varfile::FileKind kind) {
    while (p < end) {
        const varfile::VarEntry entry(p);
        PacketHeader reply;
        LinkStatus s = announce(channel, p, reply);
        if (s != status::kDone) return s;
        if (reply.command == command::kClearToSend) {
            s = sendAck(channel);
            if (s != status::kDone) return s;
            s = sendDataPacket(channel, entry.data(), entry.dataLength());
            if (s != status::kDone) return s;
            s = getAck(channel);
            if (s != status::kDone) return s;
        } else if (reply.command == command::kSkipRefuse) {
            uint8_t reason = 0;
            s = takeRefusal(channel, reply, reason);
            if (s != status::kDone) return s;
            if (reason != kSkipReason) return status::kNotAccepted;
            if (kind != varfile::kind::kGrouped) return status::kSkipped;
        } else {
            return status::kWrongCommand;
        }
        p = varfile::nextVarEntry(p);
    }
    return status::kDone;
}

}  // namespace

LinkStatus sendFileImage(ByteChannel& channel, const uint8_t* image, varfile::FileKind kind) {
    const uint8_t* p = varfile::varFileData(image);
    const uint8_t* end = p + varfile::varFileDataLength(image);
    const bool backup = varfile::VarEntry(p).type() == varfile::vartype::kBackup;
    if (!headersFit(p, end, backup)) return status::kInvalidFile;
    return backup ? sendBackup(channel, p, end) : sendVariables(channel, p, end, kind);
}

LinkStatus sendFile(ByteChannel& channel, const std::string& path, varfile::FileKind kind) {
    const varfile::VarFileBytes file = varfile::readVarFile(path);
    if (file.status != status::kDone) return file.status;
    // The headers are checked before the abort is armed, as before anything
    // goes out.
    const uint8_t* image = file.image();
    const uint8_t* p = varfile::varFileData(image);
    const bool backup = varfile::VarEntry(p).type() == varfile::vartype::kBackup;
    if (!headersFit(p, p + varfile::varFileDataLength(image), backup)) return status::kInvalidFile;
    const ArmedAbort armed;
    return sendFileImage(channel, image, kind);
}

}  // namespace korvex::link
