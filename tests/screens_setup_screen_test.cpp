// The System Setup screen, headless on the program's own start-up: the
// options and their keys, the port changed or kept, the printer family, and
// the data directory changed into a real directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "platform/files/dos_file.h"
#include "platform/port/port_map.h"
#include "platform/terminal/keyboard.h"
#include "screens/print_screen.h"
#include "screens/setup_screen.h"
#include "state/app_state.h"
#include "tests/support/cable_view.h"
#include "tests/support/port_targets.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_rig.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "ui/list_windows.h"
#include "varfile/catalogue.h"

namespace {

using namespace korvex;
using korvex::testing::Snapshot;
using korvex::testing::typed;
using korvex::testing::operator+;
namespace keys = platform::keys;

// Screen places of the screen's texts.
constexpr int kOptionCol = 23;
// Option i sits on row 15 + i, so the eight options fill rows 15 to 22.
constexpr int kFirstOptionRow = 15;
constexpr int kValueCol = 27;
constexpr int kPortRow = 9;
constexpr int kPrinterRow = 10;
constexpr int kDirCol = 10;
constexpr int kDirRow = 12;

// The index here is the one option() and highlighted() take: 0 to 3 are the ports, 4 and 5 the
// printer families, 6 the directory and 7 the exit. Each text is padded to the 33 cells option()
// reads, so the trailing spaces belong to the comparison.
const char* const kOptionLines[] = {
    "  Use Serial Port LPT1           ", "  Use Serial Port LPT2           ",
    "  Use Serial Port LPT3           ", "  Use Serial Port LPT4           ",
    "  Printer is EPSON Compatible    ", "  Printer is LASERJET Compatible ",
    "  Modify Data Directory Pathname ", "  Exit SETUP Utility             ",
};

// Black on light grey, as the highlighted option shows.
constexpr uint8_t kHighlight = 0x70;

// A failed getcwd gives an empty string, which equals no real path, so a comparison fails instead
// of reading an unset buffer.
std::string currentDir() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// A test queues its keys with script() and then runs the screen to its end. wait(i) is the screen
// as it stood when key i was asked for, so the effect of key i is first seen in wait(i + 1).
class SetupScreenTest : public korvex::testing::ScreenRig {
  protected:
    SetupScreenTest() { useCable(); }

    static std::string option(const Snapshot& s, int i) {
        return s.text(kOptionCol, kFirstOptionRow + i, 33);
    }
    // Both ends of the 33-cell bar are looked at, columns 23 and 55, so a bar that covers just
    // part of the line does not count.
    static bool highlighted(const Snapshot& s, int i) {
        return s.attr(kOptionCol, kFirstOptionRow + i) == kHighlight &&
               s.attr(kOptionCol + 32, kFirstOptionRow + i) == kHighlight;
    }
    static std::string portShown(const Snapshot& s) { return s.text(kValueCol, kPortRow, 4); }
    static std::string printerShown(const Snapshot& s) { return s.text(kValueCol, kPrinterRow, 8); }
    static std::string dirShown(const Snapshot& s) { return s.text(kDirCol, kDirRow, 68); }
    // Gives text the form a fixed-width field has on the screen: cut at n, or filled with spaces
    // to n. With n = 68, a path of 20 characters gets 48 spaces and one of 80 loses its last 12.
    static std::string padded(const std::string& text, size_t n) {
        std::string s = text.substr(0, n);
        s.resize(n, ' ');
        return s;
    }
};

TEST_F(SetupScreenTest, ShowsTheSettingsAndUpFromTheFirstOptionWrapsToExit) {
    script({keys::kUp, keys::kDown, keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    // The count must hold before the snapshots are read: with fewer keys taken, wait(2) would not
    // be the screen the checks below mean.
    ASSERT_EQ(keysTyped(), 3u);

    const Snapshot& opened = wait(0);
    EXPECT_TRUE(opened.shows("System Setup"));
    EXPECT_TRUE(opened.shows("ESC-Exit"));
    EXPECT_TRUE(opened.shows("Your Settings:"));
    EXPECT_TRUE(opened.shows("Serial Port:"));
    EXPECT_TRUE(opened.shows("---------Setup Options-----------"));
    EXPECT_EQ(portShown(opened), "LPT1");
    EXPECT_EQ(printerShown(opened), "EPSON   ");
    EXPECT_EQ(dirShown(opened), padded(dir().path(), 68));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(option(opened, i), kOptionLines[i]) << i;
    EXPECT_TRUE(highlighted(opened, 0));

    // Up from option 0 lands on option 7, and Down from there comes back to 0, so the list wraps
    // at both ends.
    EXPECT_TRUE(highlighted(wait(1), 7));
    EXPECT_FALSE(highlighted(wait(1), 0));
    EXPECT_TRUE(highlighted(wait(2), 0));

    // Leaving takes the screen away and brings the main bar back.
    EXPECT_EQ(desktop().ListWindow->level, 0);
    EXPECT_EQ(screenText(2, 1, 7), "KORVEX:");
    EXPECT_NE(screenText(12, 1, 7), "System ");
}

TEST_F(SetupScreenTest, APortThatCannotBeHadShowsTheBoxAndTheOldPortIsOpenedAgain) {
    // The digit chooses the port by itself; Enter then closes the box seen in wait(1), and Esc
    // leaves from the options seen in wait(2).
    script({keys::ch('3'), keys::kEnter, keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    ASSERT_EQ(keysTyped(), 3u);
    EXPECT_TRUE(wait(1).shows("COMM PORT #3 is unavailable."));
    EXPECT_EQ(portShown(wait(2)), "LPT1");
    EXPECT_TRUE(highlighted(wait(2), 2));
    EXPECT_EQ(settings().port, 1);
    EXPECT_EQ(settings().portReady, 1);
}

TEST_F(SetupScreenTest, APortThatOpensIsUsedAtOnce) {
    korvex::testing::TempCableFile second;
    korvex::testing::setPortTarget(2, second.target());
    // Down to LPT2 and Enter, then X leaves.
    script({keys::kDown, keys::kEnter, keys::ch('x')});
    screens::setupScreen(desktop(), line(), settings());
    ASSERT_EQ(keysTyped(), 3u);
    EXPECT_EQ(portShown(wait(2)), "LPT2");
    EXPECT_FALSE(wait(2).shows("is unavailable"));
    EXPECT_EQ(settings().port, 2);
    EXPECT_EQ(settings().portReady, 1);
}

TEST_F(SetupScreenTest, WithoutAnyPortAFailedChoiceLeavesNoPortOpen) {
    // With port 1 pointing nowhere, going back to the old port fails as well. Closing the line and
    // clearing portReady sets up a start without a port.
    korvex::testing::setPortTarget(1, "/nonexistent/parport");
    line().close();
    settings().portReady = 0;
    script({keys::ch('4'), keys::kEnter, keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    EXPECT_TRUE(wait(1).shows("COMM PORT #4 is unavailable."));
    EXPECT_EQ(settings().port, 1);
    EXPECT_EQ(settings().portReady, 0);
}

TEST_F(SetupScreenTest, PrinterLettersInEitherCase) {
    // The letters act without Enter, and each moves the highlight to its own option: wait(1) shows
    // the effect of the small l, wait(3) that of the capital.
    script({keys::ch('l'), keys::ch('e'), keys::ch('L'), keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    ASSERT_EQ(keysTyped(), 4u);
    EXPECT_EQ(printerShown(wait(1)), "LASERJET");
    EXPECT_TRUE(highlighted(wait(1), 5));
    EXPECT_EQ(printerShown(wait(2)), "EPSON   ");
    EXPECT_TRUE(highlighted(wait(2), 4));
    EXPECT_EQ(printerShown(wait(3)), "LASERJET");
    EXPECT_EQ(settings().printer, print::kLaserJet);
}

TEST_F(SetupScreenTest, PathnameDialogLeftWithEscChangesNothing) {
    // The p opens the dialog, the slash goes into its field, the first Esc closes the dialog and
    // the second leaves the options.
    script({keys::ch('p'), keys::ch('/'), keys::kEsc, keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    ASSERT_EQ(keysTyped(), 4u);
    EXPECT_TRUE(wait(1).shows("Please enter the pathname in the space below."));
    EXPECT_EQ(settings().dataDir, dir().path());
    EXPECT_EQ(currentDir(), dir().path());
    EXPECT_EQ(dirShown(wait(3)), padded(dir().path(), 68));
}

TEST_F(SetupScreenTest, ANewDirectoryKeepsItsCaseAndIsWhereTheNextScanLooks) {
    ASSERT_EQ(mkdir("Sub Dir", 0755), 0);
    ASSERT_TRUE(korvex::testing::writeBytes("Sub Dir/FOUND.47G",
                                            korvex::testing::varFileImage(korvex::testing::varEntry(
                                                0, "A", {0, 0, 0xFC, 0x50, 0, 0, 0, 0, 0, 0}))));
    // A space blanks the rest of the field; Right steps over it.
    script(std::vector<uint16_t>{keys::ch('P')} + typed("Sub ") +
           std::vector<uint16_t>{keys::kRight} + typed("Dir") +
           std::vector<uint16_t>{keys::kEnter, keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    // One key for P, four for "Sub ", one for Right, three for "Dir", then Enter and Esc: 1 + 4 +
    // 1 + 3 + 2 = 11. Key 10 is the Esc, so wait(10) shows the options after the change.
    ASSERT_EQ(keysTyped(), 11u);
    const std::string expected = dir().path() + "/Sub Dir";
    EXPECT_EQ(settings().dataDir, expected);
    EXPECT_EQ(currentDir(), expected);
    EXPECT_EQ(dirShown(wait(10)), padded(expected, 68));
    EXPECT_FALSE(wait(10).shows("doesn't exist"));

    varfile::Catalogue catalogue;
    // The scan is given no directory, so it finds the one file only if the process itself has
    // moved there.
    ASSERT_EQ(varfile::scanVarFiles(varfile::kFilterAll, catalogue), 1);
    EXPECT_STREQ(catalogue[0].entry.fileName, "FOUND");
}

// After a change to a directory without files, the NoFilesBox of the next
// screen keeps its words and names where it looked, on its free row.
TEST_F(SetupScreenTest, AfterAChangeTheNoFilesBoxNamesTheNewDirectory) {
    ASSERT_EQ(mkdir("Empty", 0755), 0);
    script(std::vector<uint16_t>{keys::ch('P')} + typed("Empty ") +
           std::vector<uint16_t>{keys::kEnter, keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    const std::string expected = dir().path() + "/Empty";
    ASSERT_EQ(settings().dataDir, expected);

    // A second script starts the count of waits again: wait(0) takes the G, and wait(1) is the
    // box, which Enter closes.
    script({keys::ch('G'), keys::kEnter});
    EXPECT_EQ(screens::printDataFilesScreen(desktop(), settings(), printer()), 0);
    const Snapshot& box = wait(1);
    EXPECT_EQ(box.text(24, 15, 33), "No files of this type were found.");
    const std::string shown =
        expected.size() <= 32 ? expected : "..." + expected.substr(expected.size() - 29);
    // A path of more than 32 characters keeps its last 29 behind three dots, 32 in all: one of 40
    // loses its first 11. With "in " before it the text takes at most 35 cells.
    EXPECT_EQ(box.text(24, 16, static_cast<int>(3 + shown.size())), "in " + shown);
}

TEST_F(SetupScreenTest, ADirectoryThatDoesNotExistIsRefused) {
    script(std::vector<uint16_t>{keys::ch('P')} + typed("nowhere ") +
           std::vector<uint16_t>{keys::kEnter, keys::kEnter, keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    // P and the eight characters of "nowhere " are keys 0 to 8 and the first Enter is key 9, so
    // the refusal shows in wait(10). The second Enter closes that box, and Esc makes twelve.
    ASSERT_EQ(keysTyped(), 12u);
    EXPECT_TRUE(wait(10).shows("The entered pathname doesn't exist."));
    EXPECT_EQ(settings().dataDir, dir().path());
    EXPECT_EQ(currentDir(), dir().path());
}

TEST_F(SetupScreenTest, EnterOnTheOfferedPathChangesNothingWhateverItsLength) {
    // A data directory too long for the field, with a space in it, that has
    // gone since it was chosen.
    const std::string longDir =
        dir().path() + "/a directory name with spaces, longer than the whole field of the dialog";
    ASSERT_GT(longDir.size(), 63u);
    // This directory is not created, so taking the offered text for a new entry would bring up the
    // refusal box.
    settings().dataDir = longDir;

    script({keys::ch('P'), keys::kEnter, keys::kEsc});
    screens::setupScreen(desktop(), line(), settings());
    ASSERT_EQ(keysTyped(), 3u);
    EXPECT_FALSE(wait(2).shows("doesn't exist"));
    EXPECT_EQ(settings().dataDir, longDir);
    EXPECT_EQ(currentDir(), dir().path());
}

// The whole program: a directory chosen in System Setup is the one the next
// command lists, and the configuration names it after Exit.
class SetupProgramTest : public ProgramTest {
  protected:
    // The configuration's 77 bytes: seven characters of name and a zero, the port, the printer,
    // then the path in 67 bytes, filled with zeros or cut. 7 + 1 + 1 + 1 + 67 = 77.
    static std::string record(uint8_t port, uint8_t printer, const std::string& path) {
        std::string r("Qwentix", 7);
        r.push_back('\0');
        r.push_back(static_cast<char>(port));
        r.push_back(static_cast<char>(printer));
        std::string field = path;
        field.resize(67, '\0');
        return r + field;
    }
    static std::string readAll(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SetupProgramTest, ANewDataDirectoryIsListedByTheNextCommandAndWrittenAtExit) {
    {
        // The block closes the stream, so the configuration is written out before run() starts the
        // program.
        std::ofstream out("KORVEXP.CF", std::ios::binary);
        out << record(1, 0, dir().path());
    }
    ASSERT_EQ(mkdir("Data", 0755), 0);
    ASSERT_TRUE(korvex::testing::writeBytes("Data/THERE.47G",
                                            korvex::testing::varFileImage(korvex::testing::varEntry(
                                                0, "A", {0, 0, 0xFC, 0x50, 0, 0, 0, 0, 0, 0}))));
    // This file lies in the starting directory; it would turn up in the list if the new directory
    // were not used.
    ASSERT_TRUE(korvex::testing::writeBytes(
        "HERE.47G", korvex::testing::varFileImage(
                        korvex::testing::varEntry(0, "A", {0, 0, 0xFC, 0x50, 0, 0, 0, 0, 0, 0}))));
    // System Setup: the directory and the LASERJET printer; then Modify File
    // Comment lists the files; then Exit.
    const std::vector<uint16_t> typing =
        std::vector<uint16_t>{keys::kF5, keys::ch('s'), keys::ch('p')} + typed("Data ") +
        std::vector<uint16_t>{keys::kEnter,  keys::ch('l'), keys::ch('x'), keys::kF5,
                              keys::ch('m'), keys::kEsc,    keys::kF10,    keys::ch('y')};
    EXPECT_EQ(run({}, typing), 0);
    // F5, s and p are keys 0 to 2, "Data " 3 to 7, Enter 8, l and x 9 and 10, F5 and m 11 and 12.
    // The list is therefore the screen at key 13, the Esc.
    const korvex::testing::Snapshot& list = screens().at(13);
    EXPECT_TRUE(list.shows("Modify File Comment"));
    EXPECT_EQ(list.text(11, 7, 8), "THERE   ");
    EXPECT_EQ(list.text(11, 8, 8), std::string(8, ' '));

    // After the run the process is back where it began, so the relative name below finds the
    // configuration there.
    EXPECT_EQ(currentDir(), dir().path());
    const std::string after = readAll("KORVEXP.CF");
    ASSERT_EQ(after.size(), 77u);
    EXPECT_EQ(after, record(1, 1, dir().path() + "/Data"));
}

}  // namespace
