/*
 * Turns fault texts into Fault records and decides which of them strike each packet about to be
 * sent. parseFault builds a record, add puts it in the plan, and beginConversation sets the number
 * and zeroes the counters before a conversation's packets are planned. planPacket then counts each
 * matching packet and gathers the faults whose turn has come into one PacketFaults. Silent faults
 * stay out of that counting: silentAt reports their byte position instead.
 */
#include "sim/calc_faults.h"

#include <charconv>

namespace zq47 {

namespace {

struct NamedCommand {
    const char* name;
    int id;
};

// Two names may share an id, as skip and refuse do, because the table is searched only by name.
constexpr NamedCommand kCommandNames[] = {
    {"header", 6},          {"cts", 9},      {"data", 21},
    {"skip", 54},           {"refuse", 54},  {"ack", 86},
    {"checksum-error", 90}, {"screen", 109}, {"eot", 146},
};

struct NamedKind {
    const char* name;
    FaultKind kind;
};

// Read both ways: parseFault looks up a kind by its name and kindName a name by its kind, so a new
// kind needs its row here for either to work.
constexpr NamedKind kKindNames[] = {
    {"silent", FaultKind::Silent},
    {"machine-id", FaultKind::MachineId},
    {"command", FaultKind::Command},
    {"checksum", FaultKind::Checksum},
    {"checksum-reply", FaultKind::ChecksumReply},
    {"length", FaultKind::Length},
    {"pause", FaultKind::Pause},
    {"announce", FaultKind::Announce},
};

// Takes decimal or 0x hexadecimal and succeeds only if the whole text is a number, so "12a" and a
// bare "0x" fail. A leading minus is accepted but a plus is not, which is why callers check the
// range and strip signs themselves. On failure out keeps its old value.
bool parseNumber(std::string_view text, long& out) {
    if (text.empty()) return false;
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

const char* kindName(FaultKind kind) {
    for (const auto& k : kKindNames) {
        if (k.kind == kind) return k.name;
    }
    return "?";
}

}  // namespace

// Names are tried before numbers, so "data", "21" and "0x15" all give 21. Numbers outside 0-255
// count as unknown.
int commandByName(std::string_view name) {
    for (const auto& c : kCommandNames) {
        if (name == c.name) return c.id;
    }
    long n = 0;
    if (parseNumber(name, n) && n >= 0 && n <= 255) return static_cast<int>(n);
    return -1;
}

// Works on a local Fault and copies it to out only at the end, so a rejected text leaves out
// unchanged and sets error.
bool parseFault(std::string_view text, Fault& out, std::string& error) {
    Fault f;
    std::vector<std::string_view> parts;
    // Splits at commas: "command:0x15,on=ack,nth=2" gives "command:0x15", "on=ack" and "nth=2".
    // There is always at least one part, so parts[0] exists even for empty text. A trailing comma
    // adds an empty part, which the option loop rejects.
    while (true) {
        size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    std::string_view head = parts[0];
    std::string_view arg;
    bool hasArg = false;
    if (size_t colon = head.find(':'); colon != std::string_view::npos) {
        arg = head.substr(colon + 1);
        head = head.substr(0, colon);
        // Keeps "length:", with an empty value, apart from plain "length", which is accepted and
        // uses the defaults of Fault.
        hasArg = true;
    }
    bool known = false;
    for (const auto& k : kKindNames) {
        if (head == k.name) {
            f.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        error = "unknown fault \"" + std::string(head) + "\"";
        return false;
    }
    long n = 0;
    switch (f.kind) {
        case FaultKind::Silent:
            if (!hasArg || !parseNumber(arg, n) || n < 0) {
                error = "silent needs a byte index, e.g. silent:12";
                return false;
            }
            f.atByte = n;
            break;
        case FaultKind::MachineId:
        case FaultKind::Command:
            f.value = f.kind == FaultKind::MachineId ? 7 : 0;
            if (hasArg) {
                if (!parseNumber(arg, n) || n < 0 || n > 255) {
                    error = std::string(head) + " takes a byte value 0-255";
                    return false;
                }
                f.value = static_cast<uint8_t>(n);
            }
            break;
        case FaultKind::Checksum:
        case FaultKind::ChecksumReply:
            if (hasArg) {
                error = std::string(head) + " takes no value";
                return false;
            }
            break;
        case FaultKind::Length:
            // Must come before the look at arg[0] below, which needs at least one character.
            if (hasArg && arg.empty()) {
                error = "length takes +N, -N or =N";
                return false;
            }
            if (hasArg) {
                if (arg[0] == '=') {
                    if (!parseNumber(arg.substr(1), n) || n < 0 || n > 65535) {
                        error = "length:=N needs N in 0-65535";
                        return false;
                    }
                    f.lengthRelative = false;
                    f.lengthValue = static_cast<uint16_t>(n);
                } else {
                    std::string_view num = arg;
                    int sign = 1;
                    // The sign is taken off here because parseNumber refuses a plus: "+5" becomes
                    // 5 with sign 1, "-5" becomes 5 with sign -1, and a bare "5" counts as +5.
                    if (num[0] == '+' || num[0] == '-') {
                        sign = num[0] == '-' ? -1 : 1;
                        num.remove_prefix(1);
                    }
                    // Zero is refused because it would leave the length correct and the fault
                    // without effect.
                    if (!parseNumber(num, n) || n == 0 || n > 65535) {
                        error = "length takes +N, -N or =N";
                        return false;
                    }
                    f.lengthRelative = true;
                    f.lengthDelta = sign * static_cast<int>(n);
                }
            }
            break;
        case FaultKind::Announce: {
            std::string_view num = arg;
            int sign = 1;
            // The value may be missing or empty here, so the first character is read only after
            // the empty test; parseNumber then turns down the empty text.
            if (!num.empty() && (num[0] == '+' || num[0] == '-')) {
                sign = num[0] == '-' ? -1 : 1;
                num.remove_prefix(1);
            }
            if (!hasArg || !parseNumber(num, n) || n == 0 || n > 65535) {
                error = "announce takes +N or -N";
                return false;
            }
            f.announceDelta = sign * static_cast<int>(n);
            break;
        }
        case FaultKind::Pause:
            // The limit is one day, 86400000 ms, which fits the int that pauseMs is stored in.
            if (!hasArg || !parseNumber(arg, n) || n < 0 || n > 24L * 3600 * 1000) {
                error = "pause needs milliseconds, e.g. pause:120000";
                return false;
            }
            f.pauseMs = static_cast<int>(n);
            break;
    }
    // Part 0 was the kind; the rest are options in any order, and a repeated option overrides the
    // earlier one. An option without "=" gets an empty value, which both branches below refuse.
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string_view p = parts[i];
        size_t eq = p.find('=');
        std::string_view key = p.substr(0, eq);
        std::string_view value =
            eq == std::string_view::npos ? std::string_view() : p.substr(eq + 1);
        if (key == "on") {
            int c = commandByName(value);
            if (c < 0) {
                error = "unknown command \"" + std::string(value) + "\"";
                return false;
            }
            f.onCommand = c;
        } else if (key == "nth" || key == "conv") {
            // Conversations count from 1: conv=0 would never fire.
            if (!parseNumber(value, n) || n < 1 || n > 1000000) {
                error = "bad value for " + std::string(key);
                return false;
            }
            (key == "nth" ? f.nth : f.conversation) = static_cast<int>(n);
        } else {
            error = "unknown fault option \"" + std::string(key) + "\"";
            return false;
        }
    }
    out = f;
    return true;
}

// Writes the fault in the syntax parseFault reads, with numbers in place of command names and
// hexadecimal: "command:0x15,on=ack,nth=2" comes back as "command:21,nth=2,on=86".
std::string describeFault(const Fault& f) {
    std::string s = kindName(f.kind);
    switch (f.kind) {
        case FaultKind::Silent:
            s += ":" + std::to_string(f.atByte);
            break;
        case FaultKind::MachineId:
        case FaultKind::Command:
            s += ":" + std::to_string(f.value);
            break;
        case FaultKind::Length:
            if (f.lengthRelative) {
                // to_string writes the minus of a negative number but no plus, so only a positive
                // delta gets one added.
                s += f.lengthDelta > 0 ? ":+" : ":";
                s += std::to_string(f.lengthDelta);
            } else {
                s += ":=" + std::to_string(f.lengthValue);
            }
            break;
        case FaultKind::Pause:
            s += ":" + std::to_string(f.pauseMs);
            break;
        case FaultKind::Announce:
            s += f.announceDelta > 0 ? ":+" : ":";
            s += std::to_string(f.announceDelta);
            break;
        default:
            break;
    }
    // Silent is left out because silentAt never looks at nth.
    if (f.kind != FaultKind::Silent) s += ",nth=" + std::to_string(f.nth);
    if (f.onCommand >= 0) s += ",on=" + std::to_string(f.onCommand);
    if (f.conversation != 0) s += ",conv=" + std::to_string(f.conversation);
    return s;
}

// The defaults quoted in this text, such as 7 and 0 for the ids, are set in parseFault and Fault,
// so a change there has to be repeated here.
const char* faultHelp() {
    return "  Faults: KIND[:ARG][,nth=N][,on=CMD][,conv=N]\n"
           "    silent:B        move no byte from byte B of a conversation on (from 0,\n"
           "                    bytes sent and received counted together)\n"
           "    machine-id[:V]  send a packet with machine id V (default 7)\n"
           "    command[:V]     send a packet with command id V (default 0)\n"
           "    checksum        send a packet with data with a wrong checksum\n"
           "    checksum-reply  answer a packet with data with a checksum error\n"
           "    length:+N|-N|=N send a length field that disagrees with the data behind it\n"
           "    pause:MS        wait MS milliseconds before sending a packet\n"
           "    announce:+N|-N  announce in a variable header a data length N more or\n"
           "                    less than the data sent\n"
           "    nth=N           the Nth packet the fault applies to (default 1)\n"
           "    on=CMD          only packets of that command (header, cts, data, skip,\n"
           "                    ack, checksum-error, eot or a number); for checksum-reply\n"
           "                    the program's packet answered (header or data)\n"
           "    conv=N          only in conversation N (from 1; default every one)\n";
}

// faults_ and counts_ run in parallel: counts_[i] belongs to faults_[i], so both must grow and
// shrink together.
void FaultPlan::add(const Fault& fault) {
    faults_.push_back(fault);
    counts_.push_back(0);
}

void FaultPlan::clear() {
    faults_.clear();
    counts_.clear();
}

// Only the counters restart; the faults stay, so one that fires at nth=2 can do so again in the
// next conversation.
void FaultPlan::beginConversation(int number) {
    conversation_ = number;
    for (int& c : counts_) c = 0;
}

// conversation_ is 0 until the first beginConversation, so until then only faults meant for every
// conversation are active.
bool FaultPlan::active(const Fault& f) const {
    return f.conversation == 0 || f.conversation == conversation_;
}

// The earliest position wins: with active faults at bytes 12 and 5 the result is 5. The at < 0
// test lets the first one found replace the starting -1.
long FaultPlan::silentAt() const {
    long at = -1;
    for (const Fault& f : faults_) {
        if (f.kind == FaultKind::Silent && active(f) && (at < 0 || f.atByte < at)) at = f.atByte;
    }
    return at;
}

// Each call advances counters, so a second call for the same packet would make later faults fire
// too early. Several faults can hit one packet: pauses and announced deltas add up, while for ids
// and lengths the fault added last wins.
PacketFaults FaultPlan::planPacket(uint8_t command, bool hasData, uint16_t length, int answering,
                                   bool answeringHadData) {
    PacketFaults plan;
    for (size_t i = 0; i < faults_.size(); ++i) {
        const Fault& f = faults_[i];
        if (f.kind == FaultKind::Silent || !active(f)) continue;
        bool applies = false;
        switch (f.kind) {
            case FaultKind::MachineId:
            case FaultKind::Command:
            case FaultKind::Pause:
                applies = f.onCommand < 0 || f.onCommand == command;
                break;
            case FaultKind::Checksum:
            case FaultKind::Length:
                applies = hasData && (f.onCommand < 0 || f.onCommand == command);
                break;
            case FaultKind::Announce:
                // The data length is the first word of a variable header.
                applies = command == 6 && length >= 2;
                break;
            case FaultKind::ChecksumReply:
                // Only an ack answering a packet with data is counted, and onCommand is compared
                // with the packet answered, not with the ack. With on=data an ack to command 21
                // counts, but one to command 6 does not.
                applies = command == 86 && answering >= 0 && answeringHadData &&
                          (f.onCommand < 0 || f.onCommand == answering);
                break;
            case FaultKind::Silent:
                break;
        }
        // The counter moves only when the fault applies, thanks to the short circuit. Testing for
        // equality makes it fire once per conversation: with nth=2 the first match passes, the
        // second is hit and the third passes again.
        if (!applies || ++counts_[i] != f.nth) continue;
        switch (f.kind) {
            case FaultKind::MachineId:
                plan.machineId = f.value;
                break;
            case FaultKind::Command:
                plan.command = f.value;
                break;
            case FaultKind::Pause:
                plan.pauseMs += f.pauseMs;
                break;
            case FaultKind::Checksum:
                plan.damageChecksum = true;
                break;
            case FaultKind::Length: {
                // Computed in long and then clamped, since the cast to 16 bits would wrap: length
                // 3 with delta -5 gives -2, sent as 0 rather than 65534, and 65533 with +5 gives
                // 65535.
                long value = f.lengthRelative ? static_cast<long>(length) + f.lengthDelta
                                              : static_cast<long>(f.lengthValue);
                if (value < 0) value = 0;
                if (value > 65535) value = 65535;
                // A separate flag is needed because 0 is a valid replacement length and so cannot
                // mean "unchanged".
                plan.overrideLength = true;
                plan.length = static_cast<uint16_t>(value);
                break;
            }
            case FaultKind::ChecksumReply:
                plan.checksumErrorInstead = true;
                break;
            case FaultKind::Announce:
                plan.announceDelta += f.announceDelta;
                break;
            case FaultKind::Silent:
                break;
        }
    }
    return plan;
}

}  // namespace zq47
