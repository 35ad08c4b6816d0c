// The conversations the calculator's user begins with SEND: variables, a
// backup, or a print-screen image.

#include <string>

#include "sim/calc_packet.h"
#include "sim/calculator.h"

namespace zq47 {

namespace {

void put16(std::vector<uint8_t>& out, size_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// A print-screen image without a name goes out as its print-screen key sends
// it: a 3-byte header, data length and type, with no name length.
std::vector<uint8_t> variableHeader(const Variable& v) {
    std::vector<uint8_t> h;
    put16(h, v.data.size());
    h.push_back(v.type);
    if (v.type == kPrintScreenType && v.name.empty()) return h;
    h.push_back(static_cast<uint8_t>(v.name.size()));
    h.insert(h.end(), v.name.begin(), v.name.end());
    return h;
}

// Announces one item with its header and, on clear to send, sends its parts,
// each acknowledged. 0 when it went, kSkipped or kRefused when the program
// did not take it, else the failure.
int announceAndSend(PacketLink& link, const std::vector<uint8_t>& header,
                    const std::vector<const std::vector<uint8_t>*>& parts) {
    const int wait = link.packetWaitMs();
    int st = link.send(cmd::kHeader, header);
    if (st == 0) st = link.receiveAck(wait);
    if (st != 0) return st;
    Packet answer;
    st = link.receive(answer, wait);
    if (st != 0) return st;
    if (answer.command == cmd::kCts) {
        st = link.acknowledge(answer);
        for (const auto* part : parts) {
            if (st == 0) st = link.send(cmd::kData, *part);
            if (st == 0) st = link.receiveAck(wait);
        }
        return st;
    }
    if (answer.command == cmd::kSkip) {
        st = link.acknowledge(answer);
        if (st != 0) return st;
        return !answer.data.empty() && answer.data[0] == kSkipReason ? result::kSkipped
                                                                     : result::kRefused;
    }
    return result::kWrongCommand;
}

}  // namespace

int Calculator::sendItems(CalcPort& port, StopFlag& stop, const std::vector<Variable>& items,
                          ConversationRecord& rec) {
    PacketLink link(port, faults_, stop);
    link.setPacketWaitMs(packetWaitMs_);
    int st = result::kOk;
    for (const Variable& v : items) {
        ItemRecord item{v.type, v.name, 0};
        item.outcome = announceAndSend(link, variableHeader(v), {&v.data});
        rec.items.push_back(item);
        if (item.outcome != result::kOk && item.outcome != result::kSkipped) {
            st = item.outcome;
            break;
        }
    }
    if (st == result::kOk) {
        st = link.send(cmd::kEot);
        if (st == 0) st = link.receiveAck(link.packetWaitMs());
        rec.endOfTransmission = st == 0;
    }
    port.release();
    rec.status = st;
    return st;
}

int Calculator::sendVariables(CalcPort& port, StopFlag& stop, const std::vector<std::string>& names,
                              ConversationRecord& rec) {
    beginConversation(rec, ConversationRecord::Kind::SentVariables);
    std::vector<Variable> items;
    if (names.empty()) {
        items = vars_;
    } else {
        for (const std::string& name : names) {
            const Variable* v = find(name);
            if (v == nullptr) {
                rec.status = result::kNotFound;
                rec.note = "no variable " + name;
                return rec.status;
            }
            items.push_back(*v);
        }
    }
    if (items.empty()) {
        rec.status = result::kNotFound;
        rec.note = "the memory holds no variables";
        return rec.status;
    }
    return sendItems(port, stop, items, rec);
}

int Calculator::sendBackup(CalcPort& port, StopFlag& stop, ConversationRecord& rec) {
    beginConversation(rec, ConversationRecord::Kind::SentBackup);
    Backup b;
    if (makeBackup(b) != 0) {
        rec.status = result::kBadPacket;
        rec.note = "memory too large for a backup";
        return rec.status;
    }
    PacketLink link(port, faults_, stop);
    link.setPacketWaitMs(packetWaitMs_);
    ItemRecord item{kBackupType, "", 0};
    item.outcome = announceAndSend(link, b.header, {&b.parts[0], &b.parts[1], &b.parts[2]});
    // A backup is all or nothing: a skip stops it like a refusal.
    if (item.outcome == result::kSkipped) item.outcome = result::kRefused;
    rec.items.push_back(item);
    port.release();
    rec.status = item.outcome;
    return rec.status;
}

int Calculator::sendScreen(CalcPort& port, StopFlag& stop, ConversationRecord& rec) {
    beginConversation(rec, ConversationRecord::Kind::SentScreen);
    Variable image{kPrintScreenType, "", std::vector<uint8_t>(display_.begin(), display_.end())};
    PacketLink link(port, faults_, stop);
    link.setPacketWaitMs(packetWaitMs_);
    ItemRecord item{kPrintScreenType, "", 0};
    // A print-screen header is 3 bytes, data length and type, with no name
    // length: the image then sits 7 bytes into the entry the program stores.
    const std::vector<uint8_t> header = variableHeader(image);
    item.outcome = announceAndSend(link, header, {&image.data});
    if (item.outcome == result::kSkipped) item.outcome = result::kRefused;
    rec.items.push_back(item);
    port.release();
    rec.status = item.outcome;
    return rec.status;
}

}  // namespace zq47
