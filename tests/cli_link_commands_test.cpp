// The command words receive and capture against the simulated calculator on
// a virtual cable: what is stored byte for byte, what is never replaced, and
// display captures read back by libpng, libtiff's tools and Ghostscript.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/calc_faults.h"
#include "tests/support/command_fixture.h"
#include "tests/support/external_tool.h"
#include "tests/support/print_items_text.h"
#include "tests/support/status_printing.h"

namespace korvex::command_test {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::dataSection;
using korvex::testing::fileBytes;
using korvex::testing::realBytes;
using korvex::testing::varEntry;

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Sends SIGINT once the command has armed a transfer or a wait.
std::thread interruptWhenArmed() {
    return std::thread([] {
        for (int i = 0; i < 500 && !link::linkArmed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), SIGINT);
    });
}

class ReceiveCommandTest : public CommandTest {
  protected:
    // The calculator holds A, L1 and S, and its user presses SEND with all.
    void calculatorSends() {
        Bytes list;
        korvex::testing::appendWord(list, 2);
        appendBytes(list, realBytes("1"));
        appendBytes(list, realBytes("-2"));
        sent_ = {varEntry(0, "A", realBytes("3.5")), varEntry(4, "L1", list),
                 varEntry(12, "S", Bytes{2, 0, 'O', 'K'})};
        Bytes data;
        for (const Bytes& e : sent_) appendBytes(data, e);
        writeFile("SOURCE.47G", data);
        ASSERT_EQ(calc_.loadVarFile("SOURCE.47G"), 0);
        ASSERT_EQ(::unlink("SOURCE.47G"), 0);
        session_.pressSend({});
        startCalculator();
    }
    Bytes sentSection() const {
        Bytes data;
        for (const Bytes& e : sent_) appendBytes(data, e);
        return data;
    }
    std::vector<Bytes> sent_;
};

TEST_F(ReceiveCommandTest, GroupStoredByteForByte) {
    calculatorSends();
    const CommandRun r = run({"receive", "--group", "got"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "A         REAL   Done\n"
              "L1        LIST   Done\n"
              "S         STRNG  Done\n"
              "GOT       GROUP  Done\n");
    EXPECT_EQ(dataSection(fileBytes("GOT.47g")), sentSection());
}

// L1's header announces one byte fewer than its data packet carries: a
// damaged transfer. L1 is a Transmit Error with its reason, nothing is
// stored (not even A before it), and the command exits 1.
TEST_F(ReceiveCommandTest, ADataPacketLongerThanAnnouncedIsATransmitErrorAndNothingIsStored) {
    zq47::Fault fault;
    std::string error;
    ASSERT_TRUE(zq47::parseFault("announce:-1,nth=2", fault, error)) << error;
    calc_.faults().add(fault);
    calculatorSends();
    const CommandRun r = run({"receive", "--group", "got"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "A         REAL   Received\n"
              "L1        LIST   Transmit Error\n");
    EXPECT_NE(r.err.find("korvex: L1: Transmit Error (the packet's length did not match its "
                         "header)\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(exists("GOT.47g"));
    EXPECT_FALSE(exists("got.47g"));
    ASSERT_TRUE(session_.waitForRecords(1, 2000));
    EXPECT_EQ(session_.records()[0].status, zq47::result::kChecksum);
}

TEST_F(ReceiveCommandTest, AnExistingFileIsReplacedOnlyWithOverwrite) {
    const Bytes old = korvex::testing::varFileImage(varEntry(0, "OLD", realBytes("1")));
    ASSERT_TRUE(korvex::testing::writeBytes("GOT.47g", old));
    calculatorSends();
    // Refused before the transfer: the calculator's send is never taken.
    CommandRun r = run({"receive", "--group", "got"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "GOT       GROUP  Skipped\n");
    EXPECT_NE(r.err.find("GOT.47g exists"), std::string::npos) << r.err;
    EXPECT_EQ(fileBytes("GOT.47g"), old);
    EXPECT_TRUE(session_.records().empty());

    session_.stop();
    session_.pressSend({});
    startCalculator();
    r = run({"receive", "--group", "GOT", "--overwrite"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dataSection(fileBytes("GOT.47g")), sentSection());
}

TEST_F(ReceiveCommandTest, BackupModeRefusesVariablesAndStoresABackup) {
    calculatorSends();
    ASSERT_EQ(::mkdir("into", 0755), 0);
    CommandRun r = run({"receive", "--backup", "--dir", "into"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "A         REAL   Not Accepted\n");
    EXPECT_FALSE(exists("into/BACKUP.47B"));

    session_.stop();
    zq47::Backup backup;
    ASSERT_EQ(calc_.makeBackup(backup), 0);
    session_.pressSendBackup();
    startCalculator();
    r = run({"receive", "--backup", "--dir", "into"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "BACKUP    BCKUP  Done\n");
    // The entry: the header, then the three parts with their lengths.
    Bytes expected;
    korvex::testing::appendWord(expected, backup.header.size());
    appendBytes(expected, backup.header);
    for (const Bytes& part : backup.parts) {
        korvex::testing::appendWord(expected, part.size());
        appendBytes(expected, part);
    }
    EXPECT_EQ(dataSection(fileBytes("into/BACKUP.47B")), expected);
}

// A backup file already there, in any case, refuses the backup before the
// transfer: the calculator is never given the clear to send, and the file
// stays as it was. --overwrite replaces it.
TEST_F(ReceiveCommandTest, AnExistingBackupIsRefusedBeforeTheTransfer) {
    ASSERT_EQ(::mkdir("into", 0755), 0);
    const Bytes old = korvex::testing::varFileImage(varEntry(0, "OLD", realBytes("1")));
    ASSERT_TRUE(korvex::testing::writeBytes("into/backup.47b", old));
    zq47::Backup backup;
    ASSERT_EQ(calc_.makeBackup(backup), 0);
    session_.pressSendBackup();
    startCalculator();
    CommandRun r = run({"receive", "--backup", "--dir", "into"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "BACKUP    BCKUP  Skipped\n");
    EXPECT_NE(r.err.find("exists (--overwrite replaces it)"), std::string::npos) << r.err;
    EXPECT_EQ(fileBytes("into/backup.47b"), old);
    EXPECT_TRUE(session_.records().empty());

    session_.stop();
    session_.pressSendBackup();
    startCalculator();
    r = run({"receive", "--backup", "--dir", "into", "--overwrite"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "BACKUP    BCKUP  Done\n");
    EXPECT_NE(fileBytes("into/backup.47b"), old);
}

TEST_F(ReceiveCommandTest, UsageErrors) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"neither mode",
         {"receive"},
         "korvex receive: one of --group NAME and --backup is needed\n"},
        {"both modes",
         {"receive", "--backup", "--group", "G"},
         "korvex receive: one of --group NAME and --backup is needed\n"},
        {"reserved name",
         {"receive", "--group", "sin"},
         "korvex receive: The filename  SIN  is a reserved name.\n"},
        {"leading digit",
         {"receive", "--group", "1AB"},
         "korvex receive: The Filename  1AB  doesn't begin with an alpha character.\n"},
        {"a path",
         {"receive", "--group", "../X"},
         "korvex receive: The filename  ../X  contains invalid characters.\n"},
        {"unknown option",
         {"receive", "--group", "G", "--quick"},
         "korvex receive: unknown option --quick\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ReceiveCommandTest, InterruptWhileWaitingStoresNothing) {
    startCalculator();  // its user sends nothing
    std::thread interrupter = interruptWhenArmed();
    const CommandRun r = run({"receive", "--group", "GOT"});
    interrupter.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "GOT       GROUP  User Abort\n");
    EXPECT_FALSE(exists("GOT.47g"));
}

// A print-screen image sent alone never goes into a group file: its row says
// it was skipped, unless --image names the file it is written as.
TEST_F(ReceiveCommandTest, ALonePrintScreenImageIsSkippedUnlessImageIsGiven) {
    session_.pressSendScreen();
    startCalculator();
    CommandRun r = run({"receive", "--group", "GOT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "PRTSCRN   LCD    Skipped\n");
    EXPECT_NE(r.err.find("--image FILE"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("GOT.47g"));

    session_.stop();
    session_.pressSendScreen();
    startCalculator();
    r = run({"receive", "--group", "GOT", "--image", "pic.tif"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "pic       TIFF   Done\n");
    EXPECT_EQ(fileBytes("pic.tif").size(), 1482u);
    EXPECT_FALSE(exists("GOT.47g"));

    // The image's name is taken: refused before anything is received.
    session_.stop();
    session_.pressSendScreen();
    startCalculator();
    const Bytes before = fileBytes("pic.tif");
    r = run({"receive", "--group", "GOT", "--image", "pic.tif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "pic       LCD    Skipped\n");
    EXPECT_EQ(fileBytes("pic.tif"), before);

    const CommandRun usage = run({"receive", "--group", "GOT", "--image", "pic.bmp"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.substr(0, 54), "korvex receive: --image FILE must end in .tif, .eps or");
}

// The top left quarter of the display dark and one pixel at the far corner.
zq47::DisplayImage testDisplay() {
    zq47::DisplayImage d{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) zq47::setDisplayPixel(d, x, y, true);
    zq47::setDisplayPixel(d, 127, 63, true);
    return d;
}

bool displayDark(const zq47::DisplayImage& d, int x, int y) {
    return zq47::displayPixel(d, x, y);
}

class CaptureCommandTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        calc_.display() = testDisplay();
        startCalculator();
    }
};

// --show draws the display in block characters (2 x 2 pixels a character
// off a terminal): the dark top left quarter and the one dark pixel at the
// bottom right; with FILE it is saved as well, with its row.
TEST_F(CaptureCommandTest, ShowDrawsTheDisplayAndSavesItWhenAFileIsGiven) {
    std::string expected;
    for (int line = 0; line < 32; ++line) {
        for (int column = 0; column < 64; ++column) {
            if (line < 16 && column < 32) {
                expected += "\u2588";
            } else if (line == 31 && column == 63) {
                expected += "\u2597";  // lower right quadrant
            } else {
                expected += ' ';
            }
        }
        expected += '\n';
    }
    CommandRun r = run({"capture", "--show"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_FALSE(exists("shown.png"));

    r = run({"capture", "--show", "shown.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected + "shown     PNG    Done\n");
    EXPECT_GT(fileBytes("shown.png").size(), 8u);
}

TEST_F(CaptureCommandTest, PngReadBackByLibpng) {
    for (const char* name : {"SCREEN.PNG", "big.png"}) {
        SCOPED_TRACE(name);
        const int scale = name[0] == 'b' ? 2 : 1;
        const CommandRun r =
            scale == 1 ? run({"capture", name}) : run({"capture", "--scale", "2", name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(scale == 1 ? "SCREEN" : "big   ") + "    PNG    Done\n");

        const Bytes file = fileBytes(name);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
        image.format = PNG_FORMAT_GRAY;
        Bytes grey(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
        ASSERT_EQ(image.width, 128u * static_cast<unsigned>(scale));
        ASSERT_EQ(image.height, 64u * static_cast<unsigned>(scale));
        const zq47::DisplayImage d = testDisplay();
        int wrong = 0;
        for (unsigned y = 0; y < image.height; ++y) {
            for (unsigned x = 0; x < image.width; ++x) {
                const bool dark =
                    displayDark(d, static_cast<int>(x) / scale, static_cast<int>(y) / scale);
                if (grey[y * image.width + x] != (dark ? 0 : 255)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(CaptureCommandTest, TiffReadBackByLibtiff) {
    if (!korvex::testing::haveTool("tiffinfo") || !korvex::testing::haveTool("tiff2rgba"))
        GTEST_SKIP() << "libtiff's tools are not installed";
    const CommandRun r = run({"capture", "shot.Tif"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "shot      TIFF   Done\n");
    std::string info, ignored, dump;
    ASSERT_TRUE(korvex::testing::runTool("tiffinfo shot.Tif 2>&1", info)) << info;
    EXPECT_NE(info.find("Image Width: 144 Image Length: 72"), std::string::npos) << info;
    ASSERT_TRUE(korvex::testing::runTool("tiff2rgba -c none shot.Tif rgba.tif 2>&1", ignored));
    ASSERT_TRUE(korvex::testing::runTool("tiffinfo -d rgba.tif 2>/dev/null", dump));
    Bytes rgba;
    std::istringstream lines(dump);
    std::string line;
    bool inData = false;
    while (std::getline(lines, line)) {
        if (line.rfind("Strip ", 0) == 0) {
            inData = true;
            continue;
        }
        if (!inData) continue;
        std::istringstream words(line);
        std::string word;
        while (words >> word) rgba.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    ASSERT_EQ(rgba.size(), 144u * 72u * 4u);
    // The display sits at x 8, y 4 inside its frame.
    const zq47::DisplayImage d = testDisplay();
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            const size_t at = (static_cast<size_t>(y + 4) * 144 + static_cast<size_t>(x + 8)) * 4;
            if (rgba[at] != (displayDark(d, x, y) ? 0 : 255)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(CaptureCommandTest, EpsRenderedByGhostscript) {
    if (!korvex::testing::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    const CommandRun r = run({"capture", "shot.EPS"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "shot      EPS    Done\n");
    // One point is two dots; the picture spans x 42-376 and y 38-238 from the
    // top left, its dark quarter x 42-209, y 38-138.
    std::string messages;
    ASSERT_TRUE(korvex::testing::runTool(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r144 -dDEVICEWIDTHPOINTS=210 "
        "-dDEVICEHEIGHTPOINTS=140 -dFIXEDMEDIA -sOutputFile=out.pbm shot.EPS -c showpage 2>&1",
        messages))
        << messages;
    // A raw PBM of 420 x 280, 53 bytes a row, behind its header (which has a
    // comment line); the page showpage adds comes after it.
    const Bytes pbm = fileBytes("out.pbm");
    const std::string text(pbm.begin(), pbm.end());
    const std::string size = "\n420 280\n";
    const size_t found = text.find(size);
    ASSERT_EQ(text.substr(0, 3), "P4\n");
    ASSERT_NE(found, std::string::npos);
    const size_t start = found + size.size();
    ASSERT_GE(pbm.size(), start + 53u * 280u);
    auto black = [&](int x, int y) {
        const size_t at = start + static_cast<size_t>(y) * 53 + static_cast<size_t>(x) / 8;
        return (pbm[at] & (0x80 >> (x % 8))) != 0;
    };
    int darkQuarter = 0, restOfTopHalf = 0;
    for (int y = 42; y <= 134; ++y) {
        for (int x = 46; x <= 205; ++x) darkQuarter += black(x, y) ? 1 : 0;
        for (int x = 213; x <= 372; ++x) restOfTopHalf += black(x, y) ? 1 : 0;
    }
    EXPECT_EQ(darkQuarter, 160 * 93);
    EXPECT_EQ(restOfTopHalf, 0);
}

// The name as given: a file whose name differs only in case is another file,
// and a taken name is replaced only with --overwrite, else refused before the
// display is fetched.
TEST_F(CaptureCommandTest, WritesExactlyTheNameGiven) {
    const Bytes other = {'o', 't', 'h', 'e', 'r'};
    ASSERT_TRUE(korvex::testing::writeBytes("SHOT.PNG", other));
    CommandRun r = run({"capture", "shot.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes("SHOT.PNG"), other);
    const Bytes png = fileBytes("shot.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    ASSERT_TRUE(korvex::testing::writeBytes("shot.png", other));
    const size_t fetched = session_.records().size();
    r = run({"capture", "shot.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "shot      PNG    Skipped\n");
    EXPECT_NE(r.err.find("shot.png exists"), std::string::npos) << r.err;
    EXPECT_EQ(fileBytes("shot.png"), other);
    EXPECT_EQ(session_.records().size(), fetched);

    r = run({"capture", "--overwrite", "shot.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes("shot.png"), png);
    EXPECT_EQ(fileBytes("SHOT.PNG"), other);
}

TEST_F(CaptureCommandTest, UsageAndFailures) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"no file", {"capture"}, 2, "", "korvex capture: one FILE to write is needed\n"},
        {"unknown extension",
         {"capture", "x.bmp"},
         2,
         "",
         "korvex capture: FILE must end in .tif, .eps or .png\n"},
        {"scale out of range",
         {"capture", "--scale", "0", "x.png"},
         2,
         "",
         "korvex capture: --scale takes 1 to 16\n"},
        {"scale for a TIFF",
         {"capture", "--scale", "2", "x.tif"},
         2,
         "",
         "korvex capture: --scale is for PNG files\n"},
        {"directory missing",
         {"capture", "no/such/x.png"},
         1,
         "x         PNG    Can't open file\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    }
}

}  // namespace
}  // namespace korvex::command_test
