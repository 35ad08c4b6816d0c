// The status words shown in the Status column of every status list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/packets.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"

namespace korvex::link {
namespace {

struct WordCase {
    LinkStatus code;
    const char* word;
};

constexpr WordCase kWords[] = {
    {status::kPrinterError, "Printer Error  "},  {status::kSkipped, "Skipped        "},
    {status::kNotAccepted, "Not Accepted   "},   {status::kInvalidFile, "Invalid File   "},
    {status::kChecksumError, "Transmit Error "}, {status::kBadMachineId, "Transmit Error "},
    {status::kCantOpen, "Can't open file"},      {status::kWrongCommand, "Transmit Error "},
    {status::kUserAbort, "User Abort     "},     {status::kTimeout, "Transmit Error "},
    {status::kDone, "Done           "},          {status::kNoStatus, "               "},
    {status::kReceived, "Received       "},      {status::kFileTooLarge, "File Too Large "},
    {status::kDiskFull, "Disk is Full   "},      {status::kDiskError, "Disk Error     "},
    {status::kReceiving, "Receiving      "},     {status::kSending, "Sending        "},
    {status::kGrouping, "Grouping       "},      {status::kUngrouping, "Ungrouping     "},
    {status::kStoring, "Storing        "},       {status::kPrinting, "Printing       "},
    {status::kSyntaxError, "Syntax Error   "},   {status::kDimensionError, "Dimension Error"},
};

TEST(StatusWords, EveryCodeHasItsWordAtCodePlusTen) {
    ASSERT_EQ(std::size(kWords), 24u);
    for (int i = 0; i < 24; ++i) {
        const WordCase& c = kWords[i];
        SCOPED_TRACE(c.code);
        EXPECT_EQ(statusValue(c.code), i - 10) << "cases must run from -10 to 13 in order";
        EXPECT_STREQ(kStatusWords[statusValue(c.code) + 10], c.word);
        EXPECT_STREQ(statusWord(c.code), c.word);
        EXPECT_EQ(std::strlen(statusWord(c.code)), 15u);
    }
}

TEST(StatusWords, NoStatusIsFifteenSpaces) {
    EXPECT_EQ(std::string(statusWord(status::kNoStatus)), std::string(15, ' '));
}

TEST(StatusWords, CodesOutsideTheTableShowBlankNotGarbage) {
    for (LinkStatus code :
         {LinkStatus{-11}, LinkStatus{14}, LinkStatus{-32768}, LinkStatus{32767}}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(std::string(statusWord(code)), std::string(15, ' '));
    }
}

TEST(StatusWords, OversizedPacketShowsAsTransmitError) {
    EXPECT_LT(statusValue(status::kPacketTooLong), 0);
    EXPECT_STREQ(statusWord(status::kPacketTooLong), "Transmit Error ");
}

// A packet too long for the room left and a data packet of another length
// than announced are codes of their own, so that the program can tell them
// from a wrong command and from a checksum that did not match; the user sees
// the word and the number of those.
TEST(StatusWords, PacketFaultsAreToldApartButNumberedAsTheCodesTheyShowAs) {
    struct Case {
        LinkStatus own;
        LinkStatus shownAs;
    };
    const Case cases[] = {
        {status::kPacketTooLong, status::kWrongCommand},
        {status::kLengthMismatch, status::kChecksumError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        EXPECT_NE(c.own, c.shownAs);
        EXPECT_EQ(statusValue(c.own), statusValue(c.shownAs));
        EXPECT_STREQ(statusWord(c.own), statusWord(c.shownAs));
        EXPECT_STREQ(statusWord(c.own), "Transmit Error ");
        for (int value = -10; value <= 13; ++value) {
            SCOPED_TRACE(value);
            EXPECT_NE(statusFromValue(value), c.own);
        }
    }
    EXPECT_NE(status::kPacketTooLong, status::kLengthMismatch);
}

}  // namespace
}  // namespace korvex::link
