// Faults the simulated calculator commits on demand, so that the program's
// handling of a faulty or slow peer can be checked.
//
// A fault changes one of the packets the calculator sends in a conversation
// (or, for Silent, stops it at one byte). Each fault counts the packets it
// applies to from the start of every conversation and fires at the nth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zq47 {

enum class FaultKind : uint8_t {
    Silent,         // moves no byte from index atByte of the conversation on
    MachineId,      // a packet goes out with another machine id
    Command,        // a packet goes out with another command id
    Checksum,       // a packet with data goes out with its checksum off by one
    ChecksumReply,  // a packet of the program is answered with a checksum error
    Length,         // a packet with data gives a length that disagrees with its data
    Pause,          // a long pause before a packet goes out
    Announce,       // a variable header announces another data length than is sent
};

struct Fault {
    FaultKind kind = FaultKind::Silent;
    // Silent: the first byte not moved, counted from 0 over the conversation,
    // bytes sent and received alike.
    long atByte = 0;
    // MachineId, Command: the id put in place of the right one.
    uint8_t value = 0;
    // Length: the length field becomes lengthValue, or the true length plus
    // lengthDelta when lengthRelative is set. The true data follow.
    bool lengthRelative = true;
    int lengthDelta = 1;
    uint16_t lengthValue = 0;
    // Announce: the data length a variable header gives is the true one plus
    // announceDelta; the header packet itself is well formed.
    int announceDelta = 1;
    // Pause: milliseconds before the packet goes out.
    int pauseMs = 0;
    // Which packet: the nth (from 1) of the packets the fault applies to.
    // onCommand, when 0 or more, narrows them to one command: for
    // ChecksumReply the command of the program's packet being answered (6 or
    // 21, by default both), for the others the command going out.
    int nth = 1;
    int onCommand = -1;
    // The conversation (from 1, over the calculator's life) the fault belongs
    // to; 0 for every conversation.
    int conversation = 0;
};

// "KIND[:ARG][,nth=N][,on=CMD][,conv=N]", for example "silent:12",
// "machine-id:7", "command:0x15,on=ack,nth=2", "checksum", "checksum-reply,on=data",
// "length:+5", "length:=65535", "announce:-5", "pause:120000,on=header". CMD is a command
// name (header, cts, data, skip, ack, checksum-error, screen, eot) or number.
bool parseFault(std::string_view text, Fault& out, std::string& error);
std::string describeFault(const Fault& fault);
// The lines of --help that explain how faults are written.
const char* faultHelp();
// The command id named (header, cts, ...) or given as a number; -1 if neither.
int commandByName(std::string_view name);

// What the faults make of one outgoing packet.
struct PacketFaults {
    int pauseMs = 0;
    int machineId = -1;  // -1: the right one
    int command = -1;    // -1: the right one
    bool damageChecksum = false;
    bool overrideLength = false;
    uint16_t length = 0;
    bool checksumErrorInstead = false;
    int announceDelta = 0;  // added to the data length a variable header gives
};

// The faults of one calculator with their per-conversation counters.
class FaultPlan {
  public:
    void add(const Fault& fault);
    void clear();
    const std::vector<Fault>& faults() const { return faults_; }

    // Resets the counters; number is the conversation's number from 1.
    void beginConversation(int number);
    // The byte index at which the calculator goes silent in this
    // conversation, or -1.
    long silentAt() const;
    // Called once for every packet the calculator is about to send: command
    // and length are the true ones, hasData tells whether data follow,
    // answering is the command of the program's packet this one answers (-1
    // for none) and answeringHadData whether that packet carried data.
    PacketFaults planPacket(uint8_t command, bool hasData, uint16_t length, int answering,
                            bool answeringHadData);

  private:
    bool active(const Fault& f) const;
    std::vector<Fault> faults_;
    std::vector<int> counts_;
    int conversation_ = 0;
};

}  // namespace zq47
