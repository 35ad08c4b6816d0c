// The 16-bit byte sum of variable files and link packets.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "varfile/checksum.h"

namespace {

using korvex::varfile::checkVarFileChecksum;
using korvex::varfile::varFileChecksum;

TEST(VarFileChecksum, SumsUnsignedBytesModulo65536) {
    struct Case {
        size_t count;
        uint8_t value;
        uint16_t sum;
    };
    for (const Case& c : {Case{0, 255, 0}, Case{1, 0x80, 0x80}, Case{2, 255, 510},
                          Case{257, 255, 65535}, Case{258, 255, 254}, Case{65536, 1, 0}}) {
        const std::vector<uint8_t> bytes(c.count, c.value);
        EXPECT_EQ(varFileChecksum(bytes.data(), bytes.size()), c.sum)
            << c.count << " bytes of " << int{c.value};
    }
}

TEST(CheckVarFileChecksum, IsZeroExactlyWhenTheStoredWordMatches) {
    // 258 bytes of 255 sum to 254 = 0x00FE, stored little-endian behind them.
    std::vector<uint8_t> bytes(258, 255);
    bytes.push_back(0xFE);
    bytes.push_back(0x00);
    EXPECT_EQ(checkVarFileChecksum(bytes.data(), 258), 0);

    bytes[258] = 0xFD;  // one too small
    EXPECT_EQ(checkVarFileChecksum(bytes.data(), 258), 1);
    bytes[258] = 0x00;  // the bytes swapped: big-endian would be wrong
    bytes[259] = 0xFE;
    EXPECT_NE(checkVarFileChecksum(bytes.data(), 258), 0);
}

TEST(CheckVarFileChecksum, EmptyRangeWantsAZeroWord) {
    const uint8_t zero[2] = {0, 0};
    const uint8_t one[2] = {1, 0};
    EXPECT_EQ(checkVarFileChecksum(zero, 0), 0);
    EXPECT_EQ(checkVarFileChecksum(one, 0), 0xFFFF);
}

}  // namespace
