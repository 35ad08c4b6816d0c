// readVarFile on arbitrary bytes. The first input byte chooses how the rest is
// used: even, as the whole file; odd, as a data section that is framed with a
// right signature, length and checksum, so that the entry-chain check is
// reached without the fuzzer having to find a checksum. Whatever passes must
// be safe to walk entry by entry inside its data section.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "link/link_status.h"
#include "platform/critical_error.h"
#include "varfile/checksum.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using namespace korvex::varfile;

std::string g_path;
std::string g_dir;

void removeScratch() {
    if (!g_path.empty()) std::remove(g_path.c_str());
    if (!g_dir.empty()) rmdir(g_dir.c_str());
}

bool setUp() {
    platform::resetCriticalError();
    buildFileSignature();
    char pattern[] = "/tmp/korvex-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    g_dir = pattern;
    g_path = g_dir + "/INPUT.47G";
    std::atexit(removeScratch);
    return true;
}

void writeInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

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
void walkAccepted(size_t fileLength) {
    const uint8_t* image = fileBuffer();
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
        if (p + 8 > end || e.headerLength() < 4) std::abort();
        if (e.nameLength() > kMaxNameLength || e.name() + e.nameLength() > e.data() - 2)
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
    static const bool ready = setUp();
    (void)ready;
    if (size == 0) return 0;
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        const size_t n = size - 1 > 0xFFFF ? 0xFFFF : size - 1;
        file = framed(data + 1, n);
    } else {
        file.assign(data + 1, data + size);
    }
    writeInput(file.data(), file.size());

    const link::LinkStatus result = readVarFile(g_path);
    if (result != link::status::kDone && result != link::status::kInvalidFile) std::abort();
    if (file.size() < kFileBufferSize) {
        // The in-memory check agrees with the one on the file.
        if (checkVarFileImage(file.data(), file.size()) != result) std::abort();
    } else if (result != link::status::kInvalidFile) {
        std::abort();
    }
    if (result == link::status::kDone) walkAccepted(file.size());
    return 0;
}
