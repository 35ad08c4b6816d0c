/*
 * Turns packets into bytes and back over a CalcPort, altering outgoing ones as the fault plan
 * asks. send() and receive() handle whole packets, and both move their bytes through sendRaw() and
 * receiveRaw(). Those two share the count moved_, which decides where a conversation falls silent,
 * and they release the port before reporting a failure. The count is not reset here, so a new
 * conversation needs a new PacketLink.
 */
#include "sim/calc_packet.h"

#include <chrono>

namespace zq47 {

bool commandHasData(uint8_t command) {
    return command == cmd::kHeader || command == cmd::kData || command == cmd::kSkip;
}

uint16_t byteSum(const uint8_t* data, size_t n) {
    // Wrapping to 16 bits happens only at the end: 258 bytes of 0xFF add up to 65790, which
    // returns 254.
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += data[i];
    return static_cast<uint16_t>(sum);
}

void StopFlag::raise() {
    {
        // Setting the flag under the mutex keeps a sleeper from missing the notification between
        // its check and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        raised_ = true;
    }
    cv_.notify_all();
}

void StopFlag::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_ = false;
}

bool StopFlag::sleepFor(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait returns the flag's state, hence the negation. A flag already up gives false at
    // once, even for 0 ms; negative times count as 0.
    return !cv_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms),
                         [this] { return raised_.load(); });
}

PacketLink::PacketLink(CalcPort& port, FaultPlan& faults, StopFlag& stop)
    : port_(port), faults_(faults), stop_(stop), silentAt_(faults.silentAt()) {}

int PacketLink::wire(int status) {
    // A raised flag outranks the port's status, so a time-out during a stop is reported as
    // kStopped.
    if (status == -2 || stop_.raised()) return result::kStopped;
    return status == 0 ? result::kOk : result::kTimeout;
}

int PacketLink::sendRaw(const std::vector<uint8_t>& bytes) {
    size_t n = bytes.size();
    bool silenced = false;
    // With silentAt_ 10 and moved_ 8, a 6-byte block is cut to 2 bytes and gives kSilenced. A
    // 2-byte block still succeeds, and the next one is cut to nothing. Since blocks are cut here,
    // moved_ never passes the limit and the subtraction stays at 0 or above.
    if (silentAt_ >= 0 && moved_ + static_cast<long>(n) > silentAt_) {
        n = static_cast<size_t>(silentAt_ - moved_);
        silenced = true;
    }
    size_t done = 0;
    // The first byte of a conversation goes alone, so that a program that is
    // not listening at all is told apart from one that fails later.
    if (moved_ == 0 && n > 0) {
        int st = port_.sendBytes(bytes.data(), 1);
        if (st != 0) {
            port_.release();
            // moved_ is still 0 here, so another attempt on this link again starts with a single
            // byte.
            return st == -2 || stop_.raised() ? result::kStopped : result::kNoAnswer;
        }
        done = 1;
        moved_ = 1;
    }
    if (n > done) {
        int st = port_.sendBytes(bytes.data() + done, n - done);
        if (st != 0) {
            port_.release();
            return wire(st);
        }
        moved_ += static_cast<long>(n - done);
    }
    if (silenced) {
        port_.release();
        return result::kSilenced;
    }
    return result::kOk;
}

int PacketLink::receiveRaw(uint8_t* data, size_t n) {
    bool silenced = false;
    // The same cut as in sendRaw(). Any result but kOk may leave part of the buffer unfilled.
    if (silentAt_ >= 0 && moved_ + static_cast<long>(n) > silentAt_) {
        n = static_cast<size_t>(silentAt_ - moved_);
        silenced = true;
    }
    if (n > 0) {
        int st = port_.receiveBytes(data, n);
        if (st != 0) {
            port_.release();
            return wire(st);
        }
        moved_ += static_cast<long>(n);
    }
    if (silenced) {
        port_.release();
        return result::kSilenced;
    }
    return result::kOk;
}

int PacketLink::send(uint8_t command, const std::vector<uint8_t>& data, int answering,
                     bool answeringHadData) {
    // A data command with nothing to carry goes out as a bare head without a sum, which is how
    // receive() reads length 0.
    bool hasData = commandHasData(command) && !data.empty();
    uint16_t length = static_cast<uint16_t>(data.size());
    PacketFaults plan = faults_.planPacket(command, hasData, length, answering, answeringHadData);
    if (plan.pauseMs > 0 && !stop_.sleepFor(plan.pauseMs)) return result::kStopped;

    std::vector<uint8_t> bytes;
    // Even when the replacement goes out whole, the caller gets kChecksum, so it does not carry on
    // as if it had acknowledged.
    if (plan.checksumErrorInstead) {
        bytes = {kCalculatorId, cmd::kChecksumError, 0, 0};
        if (plan.machineId >= 0) bytes[0] = static_cast<uint8_t>(plan.machineId);
        int st = sendRaw(bytes);
        return st != 0 ? st : result::kChecksum;
    }
    std::vector<uint8_t> announced;
    if (plan.announceDelta != 0) {
        // The header's own data length word, changed; its checksum matches.
        announced = data;
        long value = static_cast<long>(announced[0] | (announced[1] << 8)) + plan.announceDelta;
        // Clamped, not wrapped: a word of 16 with a delta of -32 is announced as 0.
        if (value < 0) value = 0;
        if (value > 65535) value = 65535;
        announced[0] = static_cast<uint8_t>(value & 0xFF);
        announced[1] = static_cast<uint8_t>(value >> 8);
    }
    const std::vector<uint8_t>& body = plan.announceDelta != 0 ? announced : data;
    // An overridden length changes only the head; the body and its sum still go out in full.
    uint16_t field = plan.overrideLength ? plan.length : length;
    bytes.reserve(data.size() + 6);
    bytes.push_back(plan.machineId >= 0 ? static_cast<uint8_t>(plan.machineId) : kCalculatorId);
    bytes.push_back(plan.command >= 0 ? static_cast<uint8_t>(plan.command) : command);
    bytes.push_back(static_cast<uint8_t>(field & 0xFF));
    bytes.push_back(static_cast<uint8_t>(field >> 8));
    // hasData was settled from the requested command, so a substituted command byte does not add
    // or drop the body.
    if (hasData) {
        bytes.insert(bytes.end(), body.begin(), body.end());
        uint16_t sum = byteSum(body.data(), body.size());
        if (plan.damageChecksum) ++sum;
        bytes.push_back(static_cast<uint8_t>(sum & 0xFF));
        bytes.push_back(static_cast<uint8_t>(sum >> 8));
    }
    return sendRaw(bytes);
}

int PacketLink::acknowledge(const Packet& p) {
    return send(cmd::kAck, {}, p.command, !p.data.empty());
}

int PacketLink::receive(Packet& p, int waitMs) {
    p = Packet();
    if (waitMs != 0) {
        int st = port_.waitForProgram(waitMs);
        if (st != 0) return wire(st);
    }
    uint8_t head[4];
    int st = receiveRaw(head, 4);
    if (st != 0) return st;
    p.machine = head[0];
    p.command = head[1];
    p.length = static_cast<uint16_t>(head[2] | (head[3] << 8));
    if (p.machine != kProgramId && p.machine != kCalculatorId) return result::kBadMachineId;
    // For other commands the length is kept but nothing more is read: an acknowledgement with
    // length 5 leaves p.data empty.
    if (!commandHasData(p.command) || p.length == 0) return result::kOk;
    p.data.resize(p.length);
    st = receiveRaw(p.data.data(), p.length);
    if (st != 0) return st;
    uint8_t sum[2];
    st = receiveRaw(sum, 2);
    if (st != 0) return st;
    if (byteSum(p.data.data(), p.data.size()) != static_cast<uint16_t>(sum[0] | (sum[1] << 8))) {
        st = send(cmd::kChecksumError);
        // A failure to send the complaint, such as a time-out or a stop, takes precedence over the
        // bad sum. The damaged bytes stay in p.data.
        return st != 0 && st != result::kChecksum ? st : result::kChecksum;
    }
    return result::kOk;
}

int PacketLink::receiveAck(int waitMs) {
    Packet p;
    int st = receive(p, waitMs);
    if (st != 0) return st;
    if (p.command == cmd::kAck) return result::kOk;
    // receive() gives the same code when the answer itself arrives damaged, so callers cannot tell
    // which side found the error.
    if (p.command == cmd::kChecksumError) return result::kChecksum;
    return result::kWrongCommand;
}

}  // namespace zq47
