// A print-screen image received alone in the " to Grouped File " mode,
// headless against the simulated calculator: offered as a TIFF or EPS file
// instead of a group file, or skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "export/eps_writer.h"
#include "export/tiff_writer.h"
#include "link/screen_image.h"
#include "platform/terminal/keyboard.h"
#include "screens/receive_screen.h"
#include "sim/calculator.h"
#include "tests/support/send_fixture.h"
#include "tests/support/var_file_bytes.h"
#include "varfile/default_comment.h"

namespace {

using namespace korvex;
using korvex::testing::operator+;
using korvex::testing::Snapshot;
using korvex::testing::typed;
namespace keys = platform::keys;
namespace fs = std::filesystem;
using Keys = std::vector<uint16_t>;

const varfile::CommentDateTime kWhen = {1994, 3, 15, 14, 7};

std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empties the data directory, so that each case of a loop starts as a test
// does.
void emptyDirectory() {
    for (const auto& e : fs::directory_iterator(".")) {
        std::error_code ignored;
        fs::remove_all(e.path(), ignored);
    }
}

class ReceivePrintScreenTest : public korvex::send_test::SendTest {
  protected:
    void SetUp() override {
        emptyDirectory();
        SendTest::SetUp();
        varfile::setCommentClock([] { return kWhen; });
        const korvex::testing::Bytes pattern = korvex::testing::patternBytes(1024, 7);
        std::copy(pattern.begin(), pattern.end(), calc_.display().begin());
        std::copy(pattern.begin(), pattern.end(), image_.begin());
    }
    void TearDown() override {
        varfile::resetCommentClock();
        SendTest::TearDown();
    }

    // The calculator's user sends the display; the program takes it in the
    // grouped mode with the keys given.
    void receive(const Keys& keys, std::function<void(size_t)> onWait = nullptr) {
        startCalculator();
        session_.pressSendScreen();
        script(Keys{keys::ch('G')} + keys, std::move(onWait));
        EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()),
                  0);
        EXPECT_EQ(keysTyped(), keys.size() + 1);
    }
    const Snapshot& last() const { return wait(waits() - 1); }

    std::string tiff() const {
        const display_export::TiffFile t = display_export::buildTiff(image_);
        return std::string(t.begin(), t.end());
    }

    link::ScreenImage image_{};
};

TEST_F(ReceivePrintScreenTest, SavedAsTheFileChosenInPlaceOfAGroupFile) {
    struct Case {
        const char* what;
        Keys keys;  // the answer to the save dialog, and Esc to leave
        const char* rowShown;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"TIFF", {keys::ch('T'), keys::kEsc}, "PRTSCRN  TIFF    Done           ", {"PRTSCRN.TIF"}},
        {"EPS", {keys::ch('E'), keys::kEsc}, "PRTSCRN  EPS     Done           ", {"PRTSCRN.EPS"}},
        {"SKIP", {keys::ch('S'), keys::kEsc}, "PRTSCRN  LCD     Skipped        ", {}},
        {"Esc", {keys::kEsc, keys::kEsc}, "PRTSCRN  LCD     Skipped        ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        receive(c.keys);
        // No file name asked for: the choice of file instead.
        EXPECT_TRUE(shows(wait(1), "Save the PrtScrn data to:"));
        EXPECT_FALSE(shows(wait(1), "Please enter the filename"));
        EXPECT_EQ(statusRow(last(), 0), c.rowShown);
        EXPECT_EQ(statusRow(last(), 1), std::string(32, ' ')) << "no group row";
        EXPECT_EQ(entries(), c.files);
        // The display the calculator sent, in the file.
        for (const std::string& f : c.files) {
            EXPECT_EQ(readFile(f), f == "PRTSCRN.TIF"
                                       ? tiff()
                                       : display_export::buildEps(image_, "PRTSCRN.EPS", kWhen));
        }
    }
}

TEST_F(ReceivePrintScreenTest, RenamedWhenTheFileExists) {
    std::ofstream("PRTSCRN.TIF", std::ios::binary) << "older";
    receive(Keys{keys::ch('T'), keys::ch('R')} + typed("new") + Keys{keys::kEnter, keys::kEsc});
    EXPECT_TRUE(shows(wait(2), "File  PRTSCRN.TIF  already exists."));
    // RENAME asks for a whole new name: the field starts blank, and NEW is
    // the new name, not NEWSCRN.
    EXPECT_TRUE(shows(wait(3), "Please enter the filename"));
    EXPECT_EQ(wait(3).text(30, 19, 8), "        ");
    // The new name shows in its row and stays there.
    EXPECT_EQ(statusRow(last(), 0), "NEW      TIFF    Done           ");
    EXPECT_EQ(readFile("NEW.tif"), tiff());
    EXPECT_EQ(entries(), (std::set<std::string>{"NEW.tif", "PRTSCRN.TIF"}));
    EXPECT_EQ(readFile("PRTSCRN.TIF"), "older");
}

}  // namespace
