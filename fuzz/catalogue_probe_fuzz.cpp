// The catalogue's judgement of a file from its first bytes, on arbitrary
// inputs. The first input byte chooses the name's extension, the next two the
// file's length; up to 69 further bytes are the probe, as many as the file
// gave. A file is only ever listed when at least 68 bytes were read and its
// length is N + 57, and the kind given is one a list shows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "types/var_types.h"
#include "varfile/catalogue.h"
#include "varfile/var_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvex::varfile;
    if (size < 3) return 0;
    static const char* const kNames[] = {"DATA.47G", "DATA.47g", "DATA.47L", "DATA.47B",
                                         "DATA.47R", "DATA.TXT", "DATA",     "D.47"};
    const std::string name = kNames[data[0] % 8];
    const long fileSize = static_cast<long>(data[1] | (data[2] << 8));
    uint8_t probe[kProbeSize] = {};
    const size_t got = size - 3 < static_cast<size_t>(kProbeSize) ? size - 3 : kProbeSize;
    std::memcpy(probe, data + 3, got);
    const FileKind k = probeKind(probe, static_cast<long>(got), fileSize, name);
    if (k == kind::kNone) return 0;
    if (got < 68) std::abort();
    if (fileSize != readWord(probe + kDataLengthOffset) + static_cast<long>(kFileOverhead))
        std::abort();
    if (kindValue(k) < 0 || k >= kind::kLcd) std::abort();
    if (shortName(k) == nullptr) std::abort();
    return 0;
}
