// The bytes moved of the file in transfer, on the key row of the Send and
// Receive screens, headless against the simulated calculator: read back from
// the screen model at every poll of the keyboard while the file moves, and
// gone once it has ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "screens/receive_screen.h"
#include "screens/send_screen.h"
#include "tests/support/send_fixture.h"
#include "tests/support/var_file_bytes.h"
#include "varfile/default_comment.h"

namespace {

using namespace korvex;
using korvex::testing::Bytes;
using korvex::testing::Snapshot;
using korvex::testing::typed;
using korvex::testing::operator+;
namespace keys = platform::keys;
using Keys = std::vector<uint16_t>;

// A real list of n elements (each 1.5) as the calculator holds it.
Bytes bigList(size_t n) {
    Bytes data = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    for (size_t i = 0; i < n; ++i) {
        korvex::testing::appendBytes(data, {0x00, 0x00, 0xFC, 0x15, 0, 0, 0, 0, 0, 0});
    }
    return data;
}

// What the key row showed at the polls of the keyboard during a transfer:
// the figures in the place given (right-aligned, ending at column end), in
// the order seen, and what else the row held meanwhile.
class MovedBytesTest : public korvex::send_test::SendTest {
  protected:
    void watchFigure(int end) {
        headless().setPollFeeder([this, end](platform::HeadlessTerminal&) {
            const Snapshot now{platform::videoMemory()};
            const std::string status = now.text(42, 7, 15);
            const bool moving =
                status.compare(0, 7, "Sending") == 0 || status.compare(0, 9, "Receiving") == 0;
            // After the row's end, while the transfer still runs (the end of
            // transmission): the row's final word, and the cancel bar or the
            // RECEIVING box still up.
            const bool ended = (status == "Done           " &&
                                now.shows("Press the ESCAPE key to cancel the operation.")) ||
                               (status == "Received       " && now.shows("RECEIVING data..."));
            if (!moving && !ended) return;
            const std::string place = now.text(end - 11, 3, 12);
            const size_t digits = place.find_first_not_of(' ');
            if (digits == std::string::npos) {
                if (moving && !figures_.empty()) blankWhileMoving_ = true;
                return;
            }
            if (ended) {
                shownAfterTheEnd_ = true;
                return;
            }
            // Right-aligned: "N bytes" ends at column end.
            ASSERT_EQ(place.substr(place.size() - 6), " bytes") << place;
            const uint32_t n = static_cast<uint32_t>(std::stoul(place.substr(digits)));
            if (figures_.empty() || figures_.back() != n) figures_.push_back(n);
            keyRow_ = now.text(1, 3, 78);
        });
    }

    // Counting up while the file moves, to about its size (drawn ten times a
    // second: the last figure comes before the last bytes).
    void expectCountedUpTo(uint32_t least, uint32_t most) {
        ASSERT_GE(figures_.size(), 2u) << "the figure did not move";
        for (size_t i = 1; i < figures_.size(); ++i) {
            EXPECT_GT(figures_[i], figures_[i - 1]) << "the figure went back at " << i;
        }
        EXPECT_GT(figures_.front(), 0u);
        EXPECT_GE(figures_.back(), least);
        EXPECT_LE(figures_.back(), most);
        EXPECT_FALSE(shownAfterTheEnd_) << "the figure stayed after the file ended";
        EXPECT_FALSE(blankWhileMoving_) << "the figure went away while the file moved";
    }

    std::vector<uint32_t> figures_;
    std::string keyRow_;
    bool shownAfterTheEnd_ = false;
    bool blankWhileMoving_ = false;
};

TEST_F(MovedBytesTest, SendShowsTheBytesOfTheFileAtTheEndOfTheCancelBar) {
    const Bytes list = bigList(1000);  // 10002 bytes of data
    writeFile("BIG.47G", korvex::testing::varEntry(4, "L", list));
    startCalculator();
    watchFigure(77);
    script({keys::ch('G'), keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    headless().setPollFeeder(nullptr);
    ASSERT_EQ(keysTyped(), 4u);
    EXPECT_EQ(statusRow(wait(2), 0), "BIG      GROUP   Done           ");
    // The data and the packets around them.
    expectCountedUpTo(static_cast<uint32_t>(list.size() / 2),
                      static_cast<uint32_t>(list.size()) + 200);
    EXPECT_EQ(keyRow_.substr(9, 45), "Press the ESCAPE key to cancel the operation.") << keyRow_;
    ASSERT_NE(calc_.find("L"), nullptr);
    EXPECT_EQ(calc_.find("L")->data, list);
}

TEST_F(MovedBytesTest, ReceiveShowsTheBytesOfEachVariableBeforeEscExit) {
    varfile::setCommentClock([] { return varfile::CommentDateTime{1994, 3, 15, 14, 7}; });
    const Bytes list = bigList(800);  // 8002 bytes of data
    calc_.store({4, "L", list});
    startCalculator();
    session_.pressSend({});
    watchFigure(60);
    script(Keys{keys::ch('G')} + typed("GOT") + Keys{keys::kEnter, keys::kEsc});
    EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()), 0);
    headless().setPollFeeder(nullptr);
    varfile::resetCommentClock();
    ASSERT_EQ(keysTyped(), 6u);
    expectCountedUpTo(static_cast<uint32_t>(list.size() / 2),
                      static_cast<uint32_t>(list.size()) + 200);
    // The receive bar's ESC-Exit stays beside the figure.
    EXPECT_EQ(keyRow_.substr(61, 8), "ESC-Exit") << keyRow_;
    // Asked for the name once the variable is in: the figure is gone.
    EXPECT_TRUE(wait(1).shows("Please enter the filename in the"));
    EXPECT_EQ(wait(1).text(49, 3, 12), std::string(12, ' ')) << wait(1).text(1, 3, 78);
    EXPECT_EQ(korvex::testing::fileBytes("GOT.47g").size(),
              korvex::testing::varFileImage(korvex::testing::varEntry(4, "L", list)).size());
}

}  // namespace
