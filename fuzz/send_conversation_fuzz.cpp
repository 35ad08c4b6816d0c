// The send conversations on arbitrary bytes from the calculator, through an
// in-memory channel. The first input byte chooses what is sent: a group file
// of three variables, the same file as a file of one kind (where a skip ends
// the send), or a backup in its three parts. The rest is what arrives.
//
// Whatever arrives, the result is one the send screen knows, and what the
// program sent is a run of whole, well-formed packets of its own: machine id
// 5, a known command, and the data and checksum its length announces.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/byte_channel.h"
#include "link/memory_channel.h"
#include "link/packets.h"
#include "link/send_file.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "varfile/checksum.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
namespace status = link::status;
using Bytes = std::vector<uint8_t>;

void putWord(Bytes& b, size_t value) {
    b.push_back(static_cast<uint8_t>(value & 0xFF));
    b.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void putEntry(Bytes& b, uint8_t type, const char* name, const Bytes& data) {
    const size_t n = std::strlen(name);
    putWord(b, 4 + n);
    putWord(b, data.size());
    b.push_back(type);
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), name, name + n);
    putWord(b, data.size());
    b.insert(b.end(), data.begin(), data.end());
}

Bytes framed(const Bytes& section) {
    Bytes file(varfile::fileSignature(), varfile::fileSignature() + varfile::kSignatureSize);
    file.resize(varfile::kDataOffset, ' ');
    varfile::writeWord(file.data() + varfile::kDataLengthOffset,
                       static_cast<uint16_t>(section.size()));
    file.insert(file.end(), section.begin(), section.end());
    putWord(file, varfile::varFileChecksum(section.data(), section.size()));
    if (varfile::checkVarFileImage(file.data(), file.size()) != status::kDone) std::abort();
    return file;
}

Bytes groupFile() {
    Bytes s;
    putEntry(s, 0, "A", {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0});
    putEntry(s, 12, "STR", {3, 0, 'a', 'b', 'c'});
    putEntry(s, 12, "E", {});
    return framed(s);
}

Bytes backupFile() {
    Bytes s;
    const Bytes parts[3] = {{1, 2, 3, 4}, {5, 6}, {7, 8, 9}};
    putWord(s, 9);
    putWord(s, parts[0].size());
    s.push_back(varfile::vartype::kBackup);
    for (int i = 0; i < 6; ++i) s.push_back(static_cast<uint8_t>(0x40 + i));
    for (const Bytes& part : parts) {
        putWord(s, part.size());
        s.insert(s.end(), part.begin(), part.end());
    }
    return framed(s);
}

bool knownResult(link::LinkStatus s) {
    switch (s) {
        case status::kDone:
        case status::kSkipped:
        case status::kNotAccepted:
        case status::kWrongCommand:
        case status::kBadMachineId:
        case status::kChecksumError:
        case status::kTimeout:
            return true;
        default:
            return false;
    }
}

// True when bytes are whole packets of this program, back to back.
bool wellFormedPackets(const Bytes& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes.size() - i < 4 || bytes[i] != link::machine::kProgram) return false;
        const uint8_t command = bytes[i + 1];
        const size_t length = varfile::readWord(&bytes[i + 2]);
        i += 4;
        switch (command) {
            case link::command::kAck:
            case link::command::kEot:
            case link::command::kChecksumError:
                if (length != 0) return false;
                break;
            case link::command::kVarHeader:
            case link::command::kData:
            case link::command::kSkipRefuse:
                if (length == 0) break;
                if (bytes.size() - i < length + 2) return false;
                if (varfile::checkVarFileChecksum(&bytes[i], length) != 0) return false;
                i += length + 2;
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Bytes kGroup = groupFile();
    static const Bytes kBackup = backupFile();
    if (size == 0) return 0;
    const int choice = data[0] % 3;
    const Bytes& file = choice == 2 ? kBackup : kGroup;
    const varfile::FileKind kind = choice == 0   ? varfile::kind::kGrouped
                                   : choice == 1 ? varfile::kind::kReal
                                                 : varfile::kind::kBackup;
    link::MemoryChannel channel;
    channel.give(data + 1, size - 1);
    const link::LinkStatus result = sendFileImage(channel, file.data(), kind);

    if (!knownResult(result)) std::abort();
    // A skip ends a send only when the file is not a group file.
    if (result == status::kSkipped && choice == 0) std::abort();
    if (!wellFormedPackets(channel.sent())) std::abort();
    return 0;
}
