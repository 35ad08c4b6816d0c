/*
 * Builds outgoing packets in small stack buffers and takes arriving ones apart, over the
 * ByteChannel each call is handed. Receiving goes in two steps: receivePacketHeader yields the
 * command and length, and receivePacketData or receivePacketFirstByte then needs that length to
 * take the rest off the channel. When the length is not zero, that second step has to come before
 * the next header is read, or data bytes would be taken for a header. Nothing is kept here between
 * calls; the place in the conversation is known only to the channel and the caller.
 */
#include "link/packets.h"

#include "link/byte_channel.h"
#include "varfile/checksum.h"

namespace korvex::link {

namespace {

LinkStatus sendShortPacket(ByteChannel& channel, uint8_t cmd) {
    const uint8_t packet[4] = {machine::kProgram, cmd, 0, 0};
    return channel.sendBytes(packet, 4);
}

// Low byte first, whatever the byte order of the host: 300 is stored as 44, 1.
void putWord(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

LinkStatus receiveData(ByteChannel& channel, const PacketHeader& header, uint8_t* buffer,
                       size_t room) {
    const size_t length = header.length;
    if (length == 0) return status::kDone;
    // The data and their checksum must fit before a single byte is read.
    if (length + 2 > room) return status::kPacketTooLong;
    return channel.receiveBytes(buffer, static_cast<uint16_t>(length + 2));
}

}  // namespace

LinkStatus sendScreenRequest(ByteChannel& channel) {
    return channel.sendBytes(kScreenRequest.data(), 4);
}

LinkStatus sendAck(ByteChannel& channel) {
    return sendShortPacket(channel, command::kAck);
}
LinkStatus sendCts(ByteChannel& channel) {
    return sendShortPacket(channel, command::kClearToSend);
}
LinkStatus sendEot(ByteChannel& channel) {
    return sendShortPacket(channel, command::kEot);
}
LinkStatus sendChecksumError(ByteChannel& channel) {
    return sendShortPacket(channel, command::kChecksumError);
}

LinkStatus getAck(ByteChannel& channel) {
    PacketHeader reply;
    const LinkStatus result = receivePacketHeader(channel, reply);
    if (result != status::kDone) return result;
    // The length field of the reply is not looked at: nothing follows.
    if (reply.command == command::kAck) return status::kDone;
    // The peer found damage in what this end sent. The status is the same one receivePacketData
    // gives for damage in received data, so a caller tells the two apart only by which call it
    // made.
    if (reply.command == command::kChecksumError) return status::kChecksumError;
    return status::kWrongCommand;
}

LinkStatus sendEotGetAck(ByteChannel& channel) {
    const LinkStatus result = sendEot(channel);
    if (result != status::kDone) return result;
    return getAck(channel);
}

LinkStatus refuseVariable(ByteChannel& channel) {
    // The last two bytes are the checksum of the single reason byte, written out by hand: another
    // kRefuseReason needs another checksum here.
    const uint8_t packet[7] = {machine::kProgram, command::kSkipRefuse, 1, 0, kRefuseReason, 1, 0};
    const LinkStatus result = channel.sendBytes(packet, 7);
    if (result != status::kDone) return result;
    return getAck(channel);
}

LinkStatus receivePacketHeader(ByteChannel& channel, PacketHeader& header) {
    uint8_t bytes[4];
    const LinkStatus result = channel.receiveBytes(bytes, 4);
    if (result != status::kDone) return result;
    header.machineId = bytes[0];
    header.command = bytes[1];
    // The reverse of putWord: bytes 16 and 39 give 16 + 39 * 256 = 10000.
    header.length = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
    if (header.machineId != machine::kCalculator && header.machineId != machine::kProgram) {
        return status::kBadMachineId;
    }
    return status::kDone;
}

LinkStatus receivePacketData(ByteChannel& channel, const PacketHeader& header, uint8_t* buffer,
                             size_t room) {
    const LinkStatus result = receiveData(channel, header, buffer, room);
    // With no data, receiveData has left the buffer untouched, so a checksum test would judge
    // stale bytes.
    if (result != status::kDone || header.length == 0) return result;
    if (varfile::checkVarFileChecksum(buffer, header.length) != 0) {
        // The damage ends the conversation whether or not the reply gets
        // through; the checksum error is what the screen shows.
        sendChecksumError(channel);
        return status::kChecksumError;
    }
    return status::kDone;
}

LinkStatus receivePacketFirstByte(ByteChannel& channel, const PacketHeader& header,
                                  uint8_t& first) {
    if (header.length == 0) return status::kDone;
    // Draining in pieces needs no buffer of the packet's size: a length of 100 leaves 102 bytes to
    // read, taken as 64 and then 38.
    uint8_t chunk[64];
    size_t left = static_cast<size_t>(header.length) + 2;  // the data and the checksum
    bool atStart = true;
    while (left > 0) {
        const size_t n = left < sizeof chunk ? left : sizeof chunk;
        const LinkStatus result = channel.receiveBytes(chunk, static_cast<uint16_t>(n));
        if (result != status::kDone) return result;
        // Each later piece overwrites chunk[0], so the byte is saved on the first pass only. It
        // stays set even if a later read fails.
        if (atStart) first = chunk[0];
        atStart = false;
        left -= n;
    }
    return status::kDone;
}

LinkStatus sendVarHeader(ByteChannel& channel, const uint8_t* header, uint16_t length) {
    // This bound keeps the block from overflowing: 256 header bytes with 4 in front and 2 behind
    // fill it exactly.
    if (length > kMaxVarHeaderLength) return status::kInvalidFile;
    // One block: prefix, length, header, checksum.
    uint8_t block[kMaxVarHeaderLength + 6];
    block[0] = kVarHeaderPrefix[0];
    block[1] = kVarHeaderPrefix[1];
    putWord(block + 2, length);
    if (length == 0) return channel.sendBytes(block, 4);
    for (uint16_t i = 0; i < length; ++i) block[4 + i] = header[i];
    // The sum covers the header bytes alone, not the four in front. For a length of 11 it lands at
    // block[15] and block[16], and 17 bytes go out.
    putWord(block + 4 + length, varfile::varFileChecksum(header, length));
    return channel.sendBytes(block, static_cast<uint16_t>(length + 6));
}

LinkStatus sendDataPacket(ByteChannel& channel, const uint8_t* data, uint16_t length) {
    uint8_t head[4] = {machine::kProgram, command::kData, 0, 0};
    putWord(head + 2, length);
    LinkStatus result = channel.sendBytes(head, 4);
    if (result != status::kDone || length == 0) return result;
    // The data go out straight from the caller's memory, so no copy limits their length.
    result = channel.sendBytes(data, length);
    if (result != status::kDone) return result;
    uint8_t sum[2];
    putWord(sum, varfile::varFileChecksum(data, length));
    return channel.sendBytes(sum, 2);
}

}  // namespace korvex::link
