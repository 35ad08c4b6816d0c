// Rewriting the comment of a whole variable file in memory: only the comment
// field changes, the checksum stays valid, and a damaged file is refused and
// left as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/var_file_bytes.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"
#include "varfile/comment_rewrite.h"
#include "varfile/var_file.h"

namespace korvex::varfile {
namespace {

using korvex::testing::Bytes;
using korvex::testing::varEntry;
using korvex::testing::varFileComment;
using korvex::testing::varFileImage;

// The text is 34 characters long, so the first case below expects 8 spaces behind it to fill the
// 42-byte field.
const std::string kDefault = "Grouped file dated 03/15/94, 14:07";

Bytes groupFile() {
    Bytes data = varEntry(0, "X", korvex::testing::patternBytes(10, 3));
    korvex::testing::appendBytes(data, varEntry(4, "L1", korvex::testing::patternBytes(22, 9)));
    return varFileImage(data, kDefault);
}

// The expected image is the old file with nothing but its comment bytes replaced, so the old
// checksum bytes must still be right afterwards. That works because the sum is taken over the data
// section, which a new comment does not touch.
TEST(CommentRewrite, OnlyTheCommentFieldChangesAndTheFileStaysValid) {
    struct Case {
        const char* what;
        Bytes file;
        std::string typed;
        std::string field;  // the 42 bytes expected
    };
    const std::string full42 = "ABCDEFGHIJ0123456789abcdefghij!#$%&()*+,-.";
    ASSERT_EQ(full42.size(), 42u);
    // Short text is filled up with spaces and not with zero bytes, for example 17 characters plus
    // 25 spaces for the backup. Text of 42 characters leaves no room for a terminator, and
    // whatever follows the 42nd is dropped.
    const Case cases[] = {
        {"default comment confirmed unchanged", groupFile(), kDefault,
         kDefault + std::string(42 - kDefault.size(), ' ')},
        {"42 characters, no terminator", groupFile(), full42, full42},
        {"longer text cut at 42", groupFile(), full42 + "XYZ", full42},
        {"empty comment", groupFile(), "", std::string(42, ' ')},
        {"backup file",
         varFileImage(korvex::testing::backupEntry({korvex::testing::patternBytes(5, 1),
                                                    korvex::testing::patternBytes(300, 2),
                                                    korvex::testing::patternBytes(7, 3)})),
         "Backup of Tuesday", "Backup of Tuesday" + std::string(25, ' ')},
        {"single-variable file", varFileImage(varEntry(12, "S", {'h', 'i'})), "A string",
         "A string" + std::string(34, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rewrite works in place, so it gets a copy and c.file stays as the reference.
        Bytes image = c.file;
        ASSERT_EQ(rewriteCommentImage(image.data(), image.size(), typedCommentField(c.typed)),
                  link::status::kDone);
        Bytes expected = c.file;
        // The field starts behind the 11 signature bytes and ends at offset 53, where the data
        // length word begins.
        std::copy(c.field.begin(), c.field.end(), expected.begin() + 11);
        EXPECT_EQ(image, expected);
        EXPECT_EQ(checkVarFileImage(image.data(), image.size()), link::status::kDone);
        EXPECT_EQ(varFileComment(image.data()), c.field);
    }
}

TEST(CommentRewrite, ADamagedFileIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes badChecksum = groupFile();
    // Flips the lowest bit of the stored checksum's high byte, which puts the sum off by 256.
    badChecksum.back() ^= 1;
    Bytes appended = groupFile();
    appended.push_back(0);
    Bytes badSignature = groupFile();
    badSignature[10] = 1;
    Bytes shortFile = groupFile();
    // Byte 40 lies inside the comment field, so neither the data length nor a checksum is left to
    // read.
    shortFile.resize(40);
    const Bytes empty = varFileImage({});
    // The first word claims a header of 9 bytes in a section that holds 4 in all.
    Bytes badEntry = varFileImage(Bytes{9, 0, 1, 0});
    Bytes tooLarge = varFileImage(varEntry(4, "BIG", Bytes(42950 - 8 - 4, 1)));
    ASSERT_GE(tooLarge.size(), kFileBufferSize);
    const Case cases[] = {
        {"wrong checksum", badChecksum},
        {"a byte behind the checksum", appended},
        {"wrong signature", badSignature},
        {"cut short", shortFile},
        {"no data", empty},
        {"entries that do not fill the section", badEntry},
        {"43000 bytes or more", tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = c.file;
        EXPECT_EQ(rewriteCommentImage(image.data(), image.size(), typedCommentField("New")),
                  link::status::kInvalidFile);
        // Comparing the whole image shows that the checks come before the first change to the
        // buffer.
        EXPECT_EQ(image, c.file);
    }
}

}  // namespace
}  // namespace korvex::varfile
