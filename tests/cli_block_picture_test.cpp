// Pictures in block characters: the cells of a picture (2 x 2 and 1 x 2
// pixels a character, an odd last row), centring, and korvex show --blocks
// of a picture, of a group with a picture among other variables, and of a
// file without one; watch's frames (only the cells that changed are written
// again), its frame rate, and watch refused off a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/block_picture.h"
#include "cli/watch_command.h"
#include "tests/support/command_fixture.h"
#include "tests/support/print_items_text.h"
#include "tests/support/status_printing.h"

namespace korvex::command_test {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::realBytes;
using korvex::testing::varEntry;

const std::string kFull = "\u2588";
const std::string kUpper = "\u2580";

// 16 bytes a row: the left half dark on every row, and on the top row the
// rightmost pixel dark too.
Bytes leftHalfDark(size_t rows) {
    Bytes bitmap(rows * 16, 0);
    for (size_t r = 0; r < rows; ++r)
        for (size_t b = 0; b < 8; ++b) bitmap[r * 16 + b] = 0xFF;
    bitmap[15] = 0x01;
    return bitmap;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(BlockPicture, CellsOfTwoByTwoAndOneByTwoPixels) {
    struct Case {
        const char* what;
        size_t rows;
        cli::BlockCells cells;
        int columns;
        int lines;
        std::string firstLine;
        std::string lastLine;
    };
    const Case cases[] = {
        {"display, 2 x 2", 64, cli::BlockCells::kTwoByTwo, 64, 32,
         repeat(kFull, 32) + repeat(" ", 31) + "\u259D", repeat(kFull, 32) + repeat(" ", 32)},
        {"display, 1 x 2", 64, cli::BlockCells::kOneByTwo, 128, 32,
         repeat(kFull, 64) + repeat(" ", 63) + kUpper, repeat(kFull, 64) + repeat(" ", 64)},
        // 63 rows: the last line's lower half is light.
        {"picture, 2 x 2", 63, cli::BlockCells::kTwoByTwo, 64, 32,
         repeat(kFull, 32) + repeat(" ", 31) + "\u259D", repeat(kUpper, 32) + repeat(" ", 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bitmap = leftHalfDark(c.rows);
        const cli::BlockPicture p =
            cli::drawBlocks(bitmap, c.cells, print::CalcTextEncoding::utf8());
        ASSERT_EQ(p.columns, c.columns);
        ASSERT_EQ(p.lines, c.lines);
        std::string first, last;
        for (int x = 0; x < p.columns; ++x) {
            first += p.at(0, x);
            last += p.at(p.lines - 1, x);
        }
        EXPECT_EQ(first, c.firstLine);
        EXPECT_EQ(last, c.lastLine);
    }
    EXPECT_EQ(cli::blockCellsFor(127), cli::BlockCells::kTwoByTwo);
    EXPECT_EQ(cli::blockCellsFor(128), cli::BlockCells::kOneByTwo);
    EXPECT_EQ(cli::centredIndent(64, 80), 8);
    EXPECT_EQ(cli::centredIndent(128, 100), 0);
}

TEST(BlockPicture, TextLinesAfterTheIndent) {
    const Bytes bitmap = leftHalfDark(2);
    const cli::BlockPicture p =
        cli::drawBlocks(bitmap, cli::BlockCells::kTwoByTwo, print::CalcTextEncoding::utf8());
    EXPECT_EQ(cli::blockPictureText(p, 3),
              "   " + repeat(kFull, 32) + repeat(" ", 31) + "\u259D\n");
}

TEST(WatchView, OnlyTheCellsThatChangedAreWrittenAgain) {
    cli::WatchView view(print::CalcTextEncoding::utf8());
    view.resize(80, 40);  // 2 x 2 pixels a character, 64 x 32, centred
    link::ScreenImage image{};
    const std::string first = view.frame(image);
    EXPECT_EQ(view.cellsWritten(), 64u * 32u);
    EXPECT_EQ(first.substr(0, 4), "\033[2J");  // a first frame clears the screen
    EXPECT_EQ(view.frame(image), "");
    EXPECT_EQ(view.cellsWritten(), 0u);

    // Pixel (5, 9): line 4 of the picture, column 2, at line 3 + 4 and
    // column 8 + 2 of the terminal (1-based in the cursor move).
    image[9 * 16] = 0x04;
    EXPECT_EQ(view.frame(image), "\033[8;11H\u2597");  // lower right quadrant
    EXPECT_EQ(view.cellsWritten(), 1u);

    // Another size draws everything again: 1 x 2 pixels a character.
    view.resize(140, 40);
    view.frame(image);
    EXPECT_EQ(view.cellsWritten(), 128u * 32u);
    EXPECT_EQ(view.statusLine("7.1 frames/s"), "\033[40;1H\033[2K7.1 frames/s");
}

TEST(WatchView, FramesPerSecondOverTheLastFrames) {
    cli::FrameRate rate;
    EXPECT_EQ(rate.perSecond(), 0);
    rate.add(10.0);
    EXPECT_EQ(rate.perSecond(), 0);
    for (int i = 1; i <= 20; ++i) rate.add(10.0 + 0.25 * i);
    EXPECT_DOUBLE_EQ(rate.perSecond(), 4.0);
}

class ShowBlocksTest : public CommandTest {};

TEST_F(ShowBlocksTest, WatchWantsATerminal) {
    const CommandRun r = run({"watch"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "korvex watch: the display is watched on a terminal: standard output is none\n");
    EXPECT_EQ(run({"watch", "--frames", "0"}).status, 2);
}

TEST_F(ShowBlocksTest, PicturesAreDrawnAndOtherVariablesLeftOut) {
    Bytes picture = {0xF0, 0x03};  // the size word, 1008
    appendBytes(picture, leftHalfDark(63));
    writeFile("PIC1.47I", varEntry(17, "PIC1", picture));
    Bytes group = varEntry(0, "A", realBytes("2"));
    appendBytes(group, varEntry(17, "PIC2", picture));
    writeFile("MIX.47G", group);
    writeFile("A.47N", varEntry(0, "A", realBytes("2")));

    // Off a terminal: 2 x 2 pixels a character, from the left margin.
    const cli::BlockPicture drawn = cli::drawBlocks(leftHalfDark(63), cli::BlockCells::kTwoByTwo,
                                                    print::CalcTextEncoding::utf8());
    const std::string blocks = cli::blockPictureText(drawn, 0);
    CommandRun r = run({"show", "--blocks", "PIC1.47I", "MIX.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "PIC1\n" + blocks + "PIC2\n" + blocks);
    EXPECT_EQ(r.err, "");

    r = run({"show", "--blocks", "A.47N"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "korvex show: A.47N holds no picture or display image\n");

    // Plain show of a picture says what it is, as before.
    r = run({"show", "PIC1.47I"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("PIC1"), std::string::npos);

    EXPECT_EQ(run({"show", "--blocks", "--json", "PIC1.47I"}).status, 2);
}

}  // namespace
}  // namespace korvex::command_test
