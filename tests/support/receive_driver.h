// The program's receiving side of a transfer, played by tests with the
// packet operations in the order a receive takes: wait for the calculator,
// take a variable header and acknowledge it; on the caller's word send clear
// to send, take the acknowledgement and the data (three parts for a backup),
// acknowledge each, and go straight on with the next header; acknowledge the
// end of transmission. A backup or a print-screen image ends the transfer
// without one.
//
// The received variables land in a buffer as the entries of a variable
// file's data section: header length, header, data length, data (for a
// backup: header length, header and the three parts, each with its length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "link/link_status.h"
#include "link/packets.h"

namespace korvex::testing {

class ReceiveDriver {
  public:
    static constexpr size_t kBufferSize = 43000;
    static constexpr uint8_t kBackupType = 29;
    static constexpr uint8_t kImageType = 20;

    // The next part of the conversation. 0 with pending() set: a variable
    // header came and was acknowledged (lastName, pendingType). 0 with
    // pending() clear: the transfer is over. Otherwise the failure, after
    // which nothing more is sent.
    link::LinkStatus step() {
        if (pending_) {
            const link::LinkStatus st = takePending();
            if (st != link::status::kDone || !pending_) return st;
        } else {
            writePos_ = 0;
            partSize_ = 0;
        }
        return takeHeader();
    }

    bool pending() const { return pending_; }
    uint8_t pendingType() const { return pendingType_; }
    const std::string& lastName() const { return lastName_; }
    uint16_t lastSize() const { return lastSize_; }

    // The entries received so far, back to back.
    std::vector<uint8_t> received() const {
        return std::vector<uint8_t>(buffer_.begin(),
                                    buffer_.begin() + static_cast<std::ptrdiff_t>(writePos_));
    }

    // A whole transfer, taking every variable: the names announced, in
    // order, and the first failure or 0. Each step is bracketed as the
    // receive screen brackets it: abort armed, then disarmed and the lines
    // released.
    link::LinkStatus receiveAll(std::vector<std::string>* names = nullptr) {
        for (;;) {
            link::armAbort();
            const link::LinkStatus st = step();
            link::disarmAbort();
            link::releaseLines();
            if (st != link::status::kDone || !pending_) return st;
            if (names) names->push_back(lastName_);
        }
    }

  private:
    static const char* fixedName(uint8_t type) {
        switch (type) {
            case 20:
                return "PRTSCRN";
            case 23:
                return "Func";
            case 24:
                return "Polar";
            case 25:
                return "Param";
            case 26:
                return "DifEq";
            case 27:
                return "ZRCL";
            case 29:
                return "BACKUP";
            default:
                return nullptr;
        }
    }

    void putWord(uint16_t value) {
        buffer_[writePos_] = static_cast<uint8_t>(value & 0xFF);
        buffer_[writePos_ + 1] = static_cast<uint8_t>(value >> 8);
        writePos_ += 2;
    }

    // One packet with data behind its length word at writePos: the length
    // word, the data (their checksum lands behind them and is overwritten by
    // whatever comes next).
    link::LinkStatus takeBlock(const link::PacketHeader& header) {
        if (writePos_ + 2 > buffer_.size()) return link::kPacketTooLong;
        const size_t at = writePos_;
        putWord(header.length);
        const link::LinkStatus st =
            link::receivePacketData(header, buffer_.data() + writePos_, buffer_.size() - writePos_);
        if (st != link::status::kDone) {
            writePos_ = at;
            return st;
        }
        writePos_ += header.length;
        partSize_ = static_cast<uint16_t>(partSize_ + header.length + 2);
        return link::status::kDone;
    }

    link::LinkStatus takeDataPacket() {
        link::PacketHeader header;
        link::LinkStatus st = link::receivePacketHeader(header);
        if (st != link::status::kDone) return st;
        if (header.command != link::command::kData) return link::status::kWrongCommand;
        st = takeBlock(header);
        if (st != link::status::kDone) return st;
        return link::sendAck();
    }

    // The variable announced last: clear to send, then its data.
    link::LinkStatus takePending() {
        link::LinkStatus st = link::sendCts();
        if (st == link::status::kDone) st = link::getAck();
        if (st != link::status::kDone) return st;
        const int parts = pendingType_ == kBackupType ? 3 : 1;
        for (int i = 0; i < parts; ++i) {
            st = takeDataPacket();
            if (st != link::status::kDone) return st;
        }
        lastSize_ = partSize_;
        partSize_ = 0;
        if (pendingType_ == kBackupType || pendingType_ == kImageType) pending_ = false;
        return link::status::kDone;
    }

    link::LinkStatus takeHeader() {
        pending_ = false;
        link::LinkStatus st = link::waitForPeer();
        if (st != link::status::kDone) return st;
        link::PacketHeader header;
        st = link::receivePacketHeader(header);
        if (st != link::status::kDone) return st;
        if (header.command == link::command::kEot) return link::sendAck();
        if (header.command != link::command::kVarHeader) return link::status::kWrongCommand;
        const size_t start = writePos_ + 2;
        st = takeBlock(header);
        if (st != link::status::kDone) return st;
        const uint8_t* h = buffer_.data() + start;
        pendingType_ = header.length >= 3 ? h[2] : 0;
        if (const char* name = fixedName(pendingType_)) {
            lastName_ = name;
        } else {
            const size_t n = header.length >= 4 ? h[3] : 0;
            lastName_.assign(reinterpret_cast<const char*>(h + 4),
                             n <= 8 && n + 4 <= header.length ? n : 0);
        }
        st = link::sendAck();
        if (st != link::status::kDone) return st;
        pending_ = true;
        return link::status::kDone;
    }

    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kBufferSize);
    bool pending_ = false;
    size_t writePos_ = 0;
    uint16_t partSize_ = 0;
    uint8_t pendingType_ = 0;
    uint16_t lastSize_ = 0;
    std::string lastName_;
};

}  // namespace korvex::testing
