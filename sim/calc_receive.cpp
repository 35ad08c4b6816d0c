// The conversations the program begins: it sends variables or a backup, it
// ends a transfer, or it asks for the display.

#include <string>

#include "sim/calc_packet.h"
#include "sim/calculator.h"

namespace zq47 {

namespace {

// Low byte first: the bytes 0x34, 0x12 give 0x34 | 0x1200 = 0x1234. Nothing checks the range here,
// so the caller must know that v holds at + 2 bytes.
uint16_t get16(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<uint16_t>(v[at] | (v[at + 1] << 8));
}

// Receives the program's data packet into p: 0, or the failure.
int receiveData(PacketLink& link, Packet& p) {
    // Leaves the packet unacknowledged, so that the caller can check the contents before it tells
    // the program that they arrived.
    int st = link.receive(p, link.packetWaitMs());
    if (st != 0) return st;
    return p.command == cmd::kData ? result::kOk : result::kWrongCommand;
}

// Takes the variables the program sends, beginning with the header packet
// first, until its end of transmission. When the program goes on with a
// packet that begins another conversation, that packet is left in next.
int receiveVariables(Calculator& calc, PacketLink& link, Packet first, ConversationRecord& rec,
                     Packet& next, bool& haveNext) {
    Packet p = std::move(first);
    while (true) {
        ItemRecord item;
        // Records the item with the type and name known so far, so a conversation that breaks off
        // still shows which variable it stopped at.
        auto fail = [&](int st, const char* note = nullptr) {
            item.outcome = st;
            rec.items.push_back(item);
            if (note) rec.note = note;
            return st;
        };
        // Two bytes of length and one of type are read below without further checks.
        if (p.data.size() < 3) return fail(result::kBadPacket, "variable header too short");
        item.type = p.data[2];
        bool backup = item.type == kBackupType;
        uint16_t dataLength = get16(p.data, 0);
        // A print-screen image's header may end with its type: no name.
        const bool bareImage = item.type == kPrintScreenType && p.data.size() == 3;
        if (!backup && !bareImage) {
            // A 3-byte header has no name length; 99 takes its place so that the next test rejects
            // it. A length of 5 needs at least 4 + 5 = 9 bytes, and bytes after the name are
            // ignored.
            size_t nameLength = p.data.size() >= 4 ? p.data[3] : 99;
            if (nameLength > 8 || p.data.size() < 4 + nameLength) {
                return fail(result::kBadPacket, "bad name in variable header");
            }
            item.name.assign(p.data.begin() + 4,
                             p.data.begin() + 4 + static_cast<long>(nameLength));
        }
        // The header gets its own acknowledgement first; clear to send or skip follows as a
        // separate packet, which the program acknowledges in turn.
        int st = link.acknowledge(p);
        if (st != 0) return fail(st);

        Policy policy = calc.policyFor(backup ? "BACKUP" : item.name);
        if (policy == Policy::Accept) {
            st = link.send(cmd::kCts);
            if (st == 0) st = link.receiveAck(link.packetWaitMs());
            if (st != 0) return fail(st);
            if (backup) {
                Backup b;
                b.header = p.data;
                // The parts gather in a local Backup, each acknowledged before the next is read,
                // so a failure halfway leaves the calculator's memory as it was.
                for (auto& part : b.parts) {
                    Packet d;
                    st = receiveData(link, d);
                    if (st == 0) st = link.acknowledge(d);
                    if (st != 0) return fail(st);
                    part = std::move(d.data);
                }
                // A false result adds a note only; the item still counts as received.
                if (!calc.restoreBackup(b)) rec.note = "backup in another layout, kept as it came";
                rec.backupRestored = true;
            } else {
                Packet d;
                st = receiveData(link, d);
                if (st != 0) return fail(st);
                // Compared before the acknowledgement: if the header announced 9 bytes and the
                // packet brings 10, the program gets no acknowledgement and nothing is stored.
                if (d.length != dataLength) {
                    return fail(result::kBadPacket, "data length differs from the header's");
                }
                st = link.acknowledge(d);
                if (st != 0) return fail(st);
                calc.store(Variable{item.type, item.name, std::move(d.data)});
            }
            item.outcome = result::kOk;
        } else {
            // The outcome follows the byte sent, not the policy: a refusal whose reason is set to
            // 2 is recorded as skipped, one with reason 1 as refused.
            uint8_t reason = policy == Policy::Skip ? kSkipReason : calc.refuseReason();
            st = link.send(cmd::kSkip, {reason});
            if (st == 0) st = link.receiveAck(link.packetWaitMs());
            if (st != 0) return fail(st);
            item.outcome = reason == kSkipReason ? result::kSkipped : result::kRefused;
        }
        rec.items.push_back(item);

        // The program goes on with the next variable or ends the transfer; after
        // a refusal it may simply stop.
        long before = link.bytesMoved();
        Packet n;
        st = link.receive(n, link.packetWaitMs());
        // The byte count tells silence from a broken packet. If it stood at 120 before the wait
        // and still does after the time-out, the program has simply stopped, which is a good end;
        // if it has grown, the time-out is returned.
        if (st == result::kTimeout && link.bytesMoved() == before) return result::kOk;
        // The item is already in the record, so this returns directly; fail would add it a second
        // time.
        if (st != 0) return st;
        if (n.command == cmd::kHeader) {
            p = std::move(n);
            continue;
        }
        if (n.command == cmd::kEot) {
            st = link.acknowledge(n);
            rec.endOfTransmission = st == 0;
            return st;
        }
        // Left unacknowledged, because the conversation it begins has to answer it.
        next = std::move(n);
        haveNext = true;
        return result::kOk;
    }
}

// Acknowledges the request, sends the whole display as one data packet and waits for its
// acknowledgement. The first failure skips the remaining steps, but the item is recorded either
// way.
int answerScreenRequest(Calculator& calc, PacketLink& link, const Packet& request,
                        ConversationRecord& rec) {
    ItemRecord item;
    item.type = kPrintScreenType;
    int st = link.acknowledge(request);
    if (st == 0) {
        const DisplayImage& img = calc.display();
        st = link.send(cmd::kData, std::vector<uint8_t>(img.begin(), img.end()));
    }
    if (st == 0) st = link.receiveAck(link.packetWaitMs());
    item.outcome = st;
    rec.items.push_back(item);
    return st;
}

}  // namespace

// Serves one conversation, and goes round again only when that one ended by reading the first
// packet of another. Each gets its own record in out, failed ones included; the result is the last
// one's status.
int Calculator::serve(CalcPort& port, StopFlag& stop, std::vector<ConversationRecord>& out) {
    Packet p;
    bool havePacket = false;
    while (true) {
        ConversationRecord rec;
        beginConversation(rec, ConversationRecord::Kind::Unknown);
        // A new link for each conversation starts its byte count at zero, while the fault plan
        // carries on from one to the next.
        PacketLink link(port, faults_, stop);
        link.setPacketWaitMs(packetWaitMs_);
        int st = result::kOk;
        // A packet carried over has already been read; receiving here would wait for a second one
        // and lose it.
        if (!havePacket) st = link.receive(p, 0);
        bool haveNext = false;
        Packet next;
        if (st == 0) {
            switch (p.command) {
                case cmd::kHeader:
                    rec.kind = ConversationRecord::Kind::Received;
                    st = receiveVariables(*this, link, std::move(p), rec, next, haveNext);
                    break;
                case cmd::kScreenRequest:
                    rec.kind = ConversationRecord::Kind::ScreenRequest;
                    st = answerScreenRequest(*this, link, p, rec);
                    break;
                case cmd::kEot:
                    rec.kind = ConversationRecord::Kind::Received;
                    st = link.acknowledge(p);
                    rec.endOfTransmission = st == 0;
                    break;
                default:
                    st = result::kWrongCommand;
                    rec.note = "began with command " + std::to_string(p.command);
                    break;
            }
        }
        rec.status = st;
        port.release();
        out.push_back(std::move(rec));
        // haveNext is set only together with kOk, so a failure always ends the call.
        if (st != 0 || !haveNext) return st;
        p = std::move(next);
        havePacket = true;
    }
}

}  // namespace zq47
