// rewriteCommentImage on arbitrary bytes. The first input byte chooses how
// the rest is used: even, as the whole file; odd, as a data section framed
// with a right signature, length and checksum, so that files that pass are
// reached often. An accepted file may change in its comment field only and
// stays valid; a refused one does not change at all.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "types/link_status.h"
#include "varfile/checksum.h"
#include "varfile/comment_rewrite.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using namespace korvex::varfile;

std::vector<uint8_t> framed(const uint8_t* section, size_t n) {
    std::vector<uint8_t> file(fileSignature(), fileSignature() + kSignatureSize);
    file.resize(kDataOffset, 0);
    writeWord(file.data() + kDataLengthOffset, static_cast<uint16_t>(n));
    file.insert(file.end(), section, section + n);
    const uint16_t sum = varFileChecksum(section, n);
    file.push_back(static_cast<uint8_t>(sum & 0xFF));
    file.push_back(static_cast<uint8_t>(sum >> 8));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        file = framed(data + 1, size - 1 > 0xFFFF ? 0xFFFF : size - 1);
    } else {
        file.assign(data + 1, data + size);
    }
    const std::vector<uint8_t> before = file;
    const CommentField comment = typedCommentField("Fuzzed comment");

    const link::LinkStatus result = rewriteCommentImage(file.data(), file.size(), comment);
    if (result == link::status::kInvalidFile) {
        if (file != before) std::abort();
        return 0;
    }
    if (result != link::status::kDone) std::abort();
    for (size_t i = 0; i < file.size(); ++i) {
        const bool inField = i >= kCommentOffset && i < kCommentOffset + kCommentSize;
        if (inField ? file[i] != comment[i - kCommentOffset] : file[i] != before[i]) std::abort();
    }
    if (checkVarFileImage(file.data(), file.size()) != link::status::kDone) std::abort();
    return 0;
}
