// The variable-file checks on arbitrary bytes, in memory, up to the full
// 43000 bytes a file may have (run with -max_len=43100; see
// scripts/run-fuzzers.sh). The first input byte chooses how the rest is used:
// even, as the whole file; odd, as a data section that is framed with a right
// signature, length and checksum, so that the entry-chain check is reached
// without the fuzzer having to find a checksum. Whatever passes must be safe
// to walk entry by entry inside its data section.
//
// KORVEX_FUZZ_MAX_LEN 43100
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "types/link_status.h"
#include "varfile/checksum.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using namespace korvex::varfile;

std::vector<uint8_t> framed(const uint8_t* section, size_t n) {
    std::vector<uint8_t> file(fileSignature(), fileSignature() + kSignatureSize);
    file.resize(kDataOffset, 0);
    file[kDataLengthOffset] = static_cast<uint8_t>(n & 0xFF);
    file[kDataLengthOffset + 1] = static_cast<uint8_t>((n >> 8) & 0xFF);
    file.insert(file.end(), section, section + n);
    const uint16_t sum = varFileChecksum(section, n);
    file.push_back(static_cast<uint8_t>(sum & 0xFF));
    file.push_back(static_cast<uint8_t>(sum >> 8));
    return file;
}

// Every entry of an accepted file lies inside the data section.
void walkAccepted(const uint8_t* image, size_t fileLength) {
    const size_t n = varFileDataLength(image);
    if (n + kFileOverhead != fileLength || n == 0) std::abort();
    const uint8_t* p = varFileData(image);
    const uint8_t* end = p + n;
    const VarEntry first(p);
    if (first.type() == vartype::kBackup) {
        const uint8_t* part = p + 2 + first.headerLength();
        for (int i = 0; i < 3; ++i) {
            if (part + 2 > end) std::abort();
            part += 2 + readWord(part);
        }
        if (part != end) std::abort();
        return;
    }
    while (p < end) {
        const VarEntry e(p);
        if (p + 2 > end) std::abort();
        const uint16_t h = e.headerLength();
        // A print-screen image's 3-byte header has no name; every other
        // header holds at least the length, the type and the name count.
        if (h < 3 || (h < 4 && e.type() != vartype::kDisplayImage)) std::abort();
        if (e.data() > end) std::abort();
        if (h >= 4 && (e.nameLength() > kMaxNameLength || e.name() + e.nameLength() > e.data() - 2))
            std::abort();
        if (e.data() + e.dataLength() > end) std::abort();
        volatile uint8_t sink = 0;
        for (size_t i = 0; i < e.dataLength(); ++i) sink = sink ^ e.data()[i];
        (void)sink;
        p = nextVarEntry(p);
    }
    if (p != end) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // A copy of exactly the file's size, so that a read past its end is seen.
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        const size_t n = size - 1 > 0xFFFF ? 0xFFFF : size - 1;
        file = framed(data + 1, n);
    } else {
        file.assign(data + 1, data + size);
    }

    const link::LinkStatus result = checkVarFileImage(file.data(), file.size());
    if (result != link::status::kDone && result != link::status::kInvalidFile) std::abort();
    if (file.size() >= kFileBufferSize && result != link::status::kInvalidFile) std::abort();
    if (result == link::status::kDone) walkAccepted(file.data(), file.size());
    return 0;
}
