// The comment put into new variable files.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/status_printing.h"
#include "varfile/default_comment.h"

namespace {

using namespace korvex::varfile;

// The clock handed to the comment code reads the member now at the time of the call, so a test can
// change the date between two calls without installing a new clock.
class DefaultComment : public ::testing::Test {
  protected:
    void SetUp() override {
        setCommentClock([this] { return now; });
    }
    // The installed lambda holds this and would dangle once the fixture is destroyed.
    void TearDown() override { resetCommentClock(); }

    CommentDateTime now{1994, 3, 15, 14, 7};
};

TEST_F(DefaultComment, NamesTheKindAndTheLocalDateAndTime) {
    EXPECT_EQ(defaultComment(kind::kGrouped), "Grouped file dated 03/15/94, 14:07");
    EXPECT_EQ(defaultComment(kind::kBackup), "Backup file dated 03/15/94, 14:07");
    // Years are cut to two digits, 2005 to 05 and 2000 to 00, and midnight is 00:00.
    now = {2005, 12, 1, 0, 0};
    EXPECT_EQ(defaultComment(kind::kGDatabase), "GDatabase file dated 12/01/05, 00:00");
    now = {2000, 1, 31, 23, 59};
    EXPECT_EQ(defaultComment(kind::kPolarRange), "Range file dated 01/31/00, 23:59");
}

// The fixed tail takes 27 characters, which leaves 9 for the name of the kind. GDatabase uses them
// all: 9 + 27 = 36.
TEST_F(DefaultComment, FitsThirtySixCharactersForEveryKind) {
    for (int value = 0; value <= kindValue(kind::kGrouped); ++value) {
        const FileKind k = kindFromValue(value);
        const std::string text = defaultComment(k);
        EXPECT_LE(text.size(), 36u) << text;
        EXPECT_EQ(text.substr(text.size() - 27), " file dated 03/15/94, 14:07");
    }
    EXPECT_EQ(defaultComment(kind::kLcd), "");
    EXPECT_EQ(defaultComment(kind::kNone), "");
}

TEST_F(DefaultComment, FieldIsTerminatedAndZeroFilled) {
    uint8_t field[kCommentFieldSize];
    // The 0xEE filling makes a byte the function failed to clear show up as nonzero.
    std::memset(field, 0xEE, sizeof field);
    defaultCommentField(kind::kGrouped, field);
    const char* text = "Grouped file dated 03/15/94, 14:07";
    EXPECT_EQ(std::memcmp(field, text, std::strlen(text)), 0);
    for (size_t i = std::strlen(text); i < kCommentFieldSize; ++i) EXPECT_EQ(field[i], 0) << i;
}

// The real date is unknown here, so the separators are checked by position: the date starts at 19,
// the time at 29.
TEST(DefaultCommentClock, SystemClockGivesTheFixedShape) {
    resetCommentClock();
    const std::string text = defaultComment(kind::kGrouped);
    ASSERT_EQ(text.size(), 34u) << text;
    EXPECT_EQ(text.substr(0, 19), "Grouped file dated ");
    EXPECT_EQ(text[21], '/');
    EXPECT_EQ(text[24], '/');
    EXPECT_EQ(text.substr(27, 2), ", ");
    EXPECT_EQ(text[31], ':');
}

}  // namespace
