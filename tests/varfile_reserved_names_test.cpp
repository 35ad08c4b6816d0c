// The check of a typed file name: the command words, the Q' names, the
// apostrophe and a leading digit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "varfile/reserved_names.h"

namespace korvex::varfile {
namespace {

TEST(CheckFileName, EveryCommandWordIsReservedAndTheTableIsInByteOrder) {
    for (int i = 0; i < kReservedWordCount; ++i) {
        SCOPED_TRACE(kReservedWords[i]);
        EXPECT_EQ(checkFileName(kReservedWords[i]), name_check::kReserved);
        if (i > 0) {
            EXPECT_LT(std::strcmp(kReservedWords[i - 1], kReservedWords[i]), 0);
        }
    }
    EXPECT_STREQ(kReservedWords[0], "ABS");
    EXPECT_STREQ(kReservedWords[kReservedWordCount - 1], "ZTRIG");
}

TEST(CheckFileName, Cases) {
    struct Case {
        const char* name;
        int16_t result;
    };
    const Case cases[] = {
        {"SIN", name_check::kReserved},
        {"SINE", name_check::kUsable},
        {"SI", name_check::kUsable},
        {"sin", name_check::kUsable},  // the comparison is case-sensitive
        {"PRTSCRN", name_check::kReserved},
        {"ZZZ", name_check::kUsable},  // behind the last word
        {"AAA", name_check::kUsable},  // before the first
        {"RESULTS", name_check::kUsable},
        {"Q'", name_check::kUsable},
        {"Q'1", name_check::kReserved},
        {"Q'9", name_check::kReserved},
        {"Q'0", name_check::kInvalidCharacters},
        {"Q'10", name_check::kInvalidCharacters},
        {"A'B", name_check::kInvalidCharacters},
        {"AB'", name_check::kInvalidCharacters},
        {"1ABC", name_check::kNoLeadingLetter},
        {"9", name_check::kNoLeadingLetter},
        {"1'", name_check::kInvalidCharacters},  // the apostrophe is checked first
        {"DER1", name_check::kReserved},
        {"DER3", name_check::kUsable},
    };
    for (const Case& c : cases) EXPECT_EQ(checkFileName(c.name), c.result) << c.name;
}

}  // namespace
}  // namespace korvex::varfile
