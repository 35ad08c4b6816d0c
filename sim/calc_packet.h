// The calculator's packets: a 4-byte head (machine id, command, 16-bit length)
// and, for the header, data and skip commands, the data and their 16-bit sum.
// PacketLink moves them over a CalcPort, counts the bytes of a conversation
// and commits the faults of a FaultPlan.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/calc_faults.h"
#include "sim/calc_port.h"

namespace zq47 {

// Results of the calculator's conversations. The failure codes mean what the
// program's codes of the same value mean.
namespace result {
constexpr int kOk = 0;
constexpr int kTimeout = -1;       // the program did not answer in time
constexpr int kStopped = -2;       // the session was stopped
constexpr int kWrongCommand = -3;  // the program sent another command than expected
constexpr int kNotFound = -4;      // a variable to send is not in memory
constexpr int kBadMachineId = -5;  // a packet with a machine id other than 5 or 133
constexpr int kChecksum = -6;      // damaged data, found by either side
constexpr int kBadPacket = -7;     // a packet whose contents make no sense
constexpr int kRefused = -8;       // the program refused a variable
constexpr int kSkipped = -9;       // the program skipped a variable
constexpr int kSilenced = -20;     // a Silent fault ended the conversation
constexpr int kNoAnswer = -21;     // nobody took the first byte: the program is not listening
}  // namespace result

namespace cmd {
constexpr uint8_t kHeader = 0x06;
constexpr uint8_t kCts = 0x09;
constexpr uint8_t kData = 0x15;
constexpr uint8_t kSkip = 0x36;
constexpr uint8_t kAck = 0x56;
constexpr uint8_t kChecksumError = 0x5A;
constexpr uint8_t kScreenRequest = 0x6D;
constexpr uint8_t kEot = 0x92;
}  // namespace cmd

constexpr uint8_t kCalculatorId = 133;
constexpr uint8_t kProgramId = 5;

// The skip reason that lets a transfer go on with the next variable.
constexpr uint8_t kSkipReason = 2;

// True for the commands whose packets carry data.
bool commandHasData(uint8_t command);

// The 16-bit sum of the bytes, modulo 65536.
uint16_t byteSum(const uint8_t* data, size_t n);

// A stop request shared by a session and the conversations it runs; sleeps
// end early when it is raised.
class StopFlag {
  public:
    void raise();
    void clear();
    bool raised() const { return raised_.load(); }
    // Sleeps ms milliseconds; false when the flag was raised before the end.
    bool sleepFor(int ms);

  private:
    std::atomic<bool> raised_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
};

struct Packet {
    uint8_t machine = 0;
    uint8_t command = 0;
    uint16_t length = 0;
    std::vector<uint8_t> data;  // empty for commands without data
};

class PacketLink {
  public:
    PacketLink(CalcPort& port, FaultPlan& faults, StopFlag& stop);

    // Sends a packet from the calculator. answering is the command of the
    // program's packet this one answers (-1 for none), which some faults
    // select on. 0, or the failure; kChecksum after a ChecksumReply fault
    // made an acknowledgement a checksum error.
    int send(uint8_t command, const std::vector<uint8_t>& data = {}, int answering = -1,
             bool answeringHadData = false);
    // Acknowledges the program's packet p.
    int acknowledge(const Packet& p);

    // Receives one packet from the program. waitMs bounds the wait for its
    // first byte (-1: no limit, 0: only the handshake's own limit). A
    // packet from a machine other than 5 or 133 gives kBadMachineId, and no
    // more of it is read; damaged data are answered with a checksum error
    // and give kChecksum. Data are read only for the commands that carry them.
    int receive(Packet& p, int waitMs);

    // Receives the program's answer to a packet the calculator sent:
    // 0 for an acknowledgement, kChecksum for a checksum error, kWrongCommand
    // for anything else.
    int receiveAck(int waitMs);

    // Bytes moved in this conversation, both directions.
    long bytesMoved() const { return moved_; }
    void setPacketWaitMs(int ms) { packetWaitMs_ = ms; }
    int packetWaitMs() const { return packetWaitMs_; }

  private:
    int sendRaw(const std::vector<uint8_t>& bytes);
    int receiveRaw(uint8_t* data, size_t n);
    int wire(int status);

    CalcPort& port_;
    FaultPlan& faults_;
    StopFlag& stop_;
    long moved_ = 0;
    long silentAt_ = -1;
    int packetWaitMs_ = 3000;
};

}  // namespace zq47
