// The whole program on the headless terminal: the main screen, the ring of
// pull-downs, Exit, the command line over the configuration, and the
// out-of-memory way out.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/terminal/keyboard.h"
#include "state/app_state.h"
#include "tests/support/faulting_window_memory.h"
#include "tests/support/program_fixture.h"
#include "tests/support/status_printing.h"
#include "ui/window.h"

namespace {

using korvex::platform::VideoMemory;
namespace keys = korvex::platform::keys;

const char kVersionLines[] =
    "KORVEX 1.0\nCopyright (C) 2026 the KORVEX authors. MIT licence: see LICENSE.\n";

// Which pull-down a screen shows, by the first item below its menu-bar entry.
std::string openPullDown(const VideoMemory& video) {
    // An item counts as shown only if it stands at exactly this column on row 2, the row just
    // under the menu bar. The blanks around the text are part of the match.
    struct Probe {
        int col;
        const char* item;
        const char* name;
    };
    // " Grouped " opens both Send and Print, so only the column tells them apart: 13 for the one,
    // 47 for the other.
    const Probe probes[] = {
        {13, " Grouped ", "Send"},
        {23, " to Grouped File ", "Receive"},
        {33, " to Printer (Small) ", "CopyDisplay"},
        {47, " Grouped ", "Print"},
        {58, " Modify File Comment ", "Utilities"},
        {68, " Yes  ", "Exit"},
    };
    std::string found;
    // The loop goes on after a match, so two pull-downs left on the screen together give a name
    // such as "Send+Exit", which equals no single expected name.
    for (const Probe& p : probes) {
        if (ProgramTest::textOf(video, p.col, 2, static_cast<int>(std::strlen(p.item))) == p.item)
            found += found.empty() ? p.name : std::string("+") + p.name;
    }
    return found.empty() ? "none" : found;
}

class AppProgramTest : public ProgramTest {};

TEST_F(AppProgramTest, DrawsTheMainScreenAndEndsWithTheVersionLine) {
    EXPECT_EQ(run({}, {keys::kF10, 'y'}), 0);
    EXPECT_EQ(output(), kVersionLines);
    // The first screen is read by reference just below, so an empty list has to end the test here.
    ASSERT_GE(screens().size(), 1u);
    const VideoMemory& main = screens()[0];
    EXPECT_EQ(textOf(main, 2, 1, 7), "KORVEX:");
    EXPECT_EQ(textOf(main, 12, 1, 7), "F1-Send");
    EXPECT_EQ(textOf(main, 67, 1, 8), "F10-Exit");
    // A cell takes two bytes, the character and then its colour, and a row has 80 cells, so the
    // cell at (row, col) starts at (row * 80 + col) * 2.
    EXPECT_EQ(main.bytes[0], 0xC9);  // double-line corner at (0, 0)
    EXPECT_EQ(main.bytes[1], 0x0E);  // yellow on black
    // Row 4, column 79 is byte (4 * 80 + 79) * 2 = 798. The corner there closes the frame that
    // starts at (0, 0), so the main box covers rows 0 to 4.
    EXPECT_EQ(main.bytes[(4 * 80 + 79) * 2], 0xBC);
    EXPECT_EQ(openPullDown(main), "none");
    // The cursor stays hidden outside text entry.
    EXPECT_TRUE(main.cursorStart & 0x20);
    // Pastes are marked from start-up to shut-down, once, and not after.
    EXPECT_EQ(headless().bracketedPasteStarts(), 1);
    EXPECT_FALSE(headless().bracketedPaste());
}

TEST_F(AppProgramTest, ArrowsSweepAlongTheRingOfPullDowns) {
    // Each key has one screen, the one showing when the key is taken: 18 keys, 18 expected names.
    // Screen 0 comes before F10, and the last 'y' ends the run without another. Exit and Send are
    // neighbours on the ring, so Right from Exit gives Send and Left goes back.
    const std::vector<uint16_t> script = {keys::kF10,  keys::kRight, keys::kLeft,
                                          keys::kLeft, keys::kEsc,  // Exit, Send, Exit, Utilities
                                          's',         keys::kLeft,  keys::kEsc,  // Send, Exit
                                          keys::kF3,   keys::kRight, keys::kRight,
                                          keys::kEsc,               // CopyDisplay, Print, Utilities
                                          'r',         keys::kEsc,  // Receive
                                          keys::kF10,  'n',         // No keeps it running
                                          'x',         'y'};
    EXPECT_EQ(run({}, script), 0);
    std::vector<std::string> seen;
    for (const VideoMemory& v : screens()) seen.push_back(openPullDown(v));
    const std::vector<std::string> expected = {
        "none",        "Exit",  "Send",      "Exit", "Utilities", "none", "Send", "Exit", "none",
        "CopyDisplay", "Print", "Utilities", "none", "Receive",   "none", "Exit", "none", "Exit"};
    EXPECT_EQ(seen, expected);
}

TEST_F(AppProgramTest, KeysOutsideTheMenuTableAreIgnored) {
    EXPECT_EQ(run({}, {'q', keys::kF6, keys::kEnter, keys::kF10, 'y'}), 0);
    // Screens 0 to 3 are those before 'q', F6, Enter and F10, so the fourth shows what Enter left
    // behind. The next one would already have Exit open.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(openPullDown(screens()[i]), "none") << i;
}

TEST(CommandLine, LeftmostOfConflictingWordsWins) {
    struct Case {
        std::vector<const char*> args;
        int port;
        korvex::print::PrinterKind printer;
    };
    using korvex::print::kEpson;
    using korvex::print::kLaserJet;
    // Port and printer are settled separately, so C3 and LJ both apply. Where two words compete
    // for one setting the first counts: c2 before c3 gives port 2. A word that is not taken, such
    // as /c2, leaves the defaults, port 1 and Epson.
    const Case cases[] = {
        {{"korvex", "C3", "LJ"}, 3, kLaserJet},
        {{"korvex", "c2", "c3"}, 2, kEpson},
        {{"korvex", "/c2"}, 1, kEpson},
        {{"korvex", "lj", "ep"}, 1, kLaserJet},
        {{"korvex", "c4", "c5", "C1x"}, 4, kEpson},
        {{"korvex"}, 1, kEpson},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh settings; otherwise the port or printer of the case before
        // would pass for a default.
        korvex::app::AppState settings;
        korvex::app::applyCommandLine(static_cast<int>(c.args.size()), c.args.data(), settings);
        EXPECT_EQ(settings.port, c.port) << c.args.size();
        EXPECT_EQ(settings.printer, c.printer);
    }
}

// The full-screen program takes only its own words; the entry refuses any
// other before the terminal is taken, naming the command word a slip was
// meant to be.
TEST(CommandLine, OnlyThePortAndPrinterWordsAreTaken) {
    for (const char* word : {"c1", "C2", "c3", "c4", "ep", "LJ", "Ep"}) {
        EXPECT_TRUE(korvex::app::isProgramWord(word)) << word;
    }
    // A word has to match whole: C1x begins like a port word and "c" lacks its digit, and neither
    // is taken. c5 lies past the last port.
    for (const char* word : {"/c2", "c5", "C1x", "c", "", "send", "--help", "-x", "e p"}) {
        EXPECT_FALSE(korvex::app::isProgramWord(word)) << word;
    }
}

TEST(CommandLine, UnknownWordsNameTheNearestCommandWord) {
    struct Case {
        const char* argument;
        const char* message;
    };
    // Leading dashes do not hinder the search for a near word, but the message repeats the
    // argument as typed. Swapped letters (sned) or one missing letter (snd) still bring a hint;
    // sd, two letters short of send, brings none.
    const Case cases[] = {
        {"sned", "unknown command or option 'sned' (did you mean 'send'?)"},
        {"recieve", "unknown command or option 'recieve' (did you mean 'receive'?)"},
        {"SEND", "unknown command or option 'SEND' (did you mean 'send'?)"},
        {"--list", "unknown command or option '--list' (did you mean 'list'?)"},
        {"captur", "unknown command or option 'captur' (did you mean 'capture'?)"},
        {"exprot", "unknown command or option 'exprot' (did you mean 'export'?)"},
        {"--bogus", "unknown command or option '--bogus'"},
        {"-x", "unknown command or option '-x'"},
        {"snd", "unknown command or option 'snd' (did you mean 'send'?)"},
        {"sd", "unknown command or option 'sd'"},
        {"-", "unknown command or option '-'"},
        {"dmeo", "unknown command or option 'dmeo' (did you mean 'demo'?)"},
        {"hlep", "unknown command or option 'hlep' (did you mean 'help'?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(korvex::app::unknownArgumentMessage(c.argument), c.message);
    }
}

// The record is 77 bytes: the seven-letter signature and a zero, the port at offset 8, the printer
// at 9, and a path field of 67 bytes from offset 10.
std::string configRecord(uint8_t port, uint8_t printer, const std::string& path) {
    std::string record("Qwentix", 7);
    record.push_back('\0');
    record.push_back(static_cast<char>(port));
    record.push_back(static_cast<char>(printer));
    std::string field = path;
    // Zeros fill a short path up to the fixed width, and a path longer than 67 bytes would be cut.
    field.resize(67, '\0');
    return record + field;
}

// A file that cannot be opened reads as an empty string, so callers check the size before they
// index into the result.
std::string readAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AppProgramTest, CommandLineOverridesTheConfigurationAndIsWrittenBack) {
    {
        // The inner block closes the stream, so the bytes are in the file before the program reads
        // it.
        std::ofstream out("KORVEXP.CF", std::ios::binary);
        // Ten foreign bytes put the record at offset 10, which shows that it is found, and later
        // rewritten, in the middle of a file. The total is 10 + 77 = 87 bytes.
        out << std::string(10, 'x') << configRecord(4, 1, dir().path());
    }
    EXPECT_EQ(run({"c1"}, {keys::kF10, 'y'}), 0);
    EXPECT_EQ(settings().port, 1);
    EXPECT_EQ(settings().printer, korvex::print::kLaserJet);
    const std::string after = readAll("KORVEXP.CF");
    ASSERT_EQ(after.size(), 87u);
    EXPECT_EQ(after.substr(0, 10), std::string(10, 'x'));
    // The port byte was 4 and is now the 1 of the command line. The printer byte after it keeps
    // its 1, since no word named a printer.
    EXPECT_EQ(after[10 + 8], 1);
    EXPECT_EQ(after[10 + 9], 1);
}

TEST_F(AppProgramTest, LackOfMemoryForAWindowEndsWithStatus255) {
    // The failure has to be armed before run(), and the key script stays empty because the program
    // ends before it takes a key.
    korvex::faults::failNextWindowAllocation(desktop(), korvex::faults::WindowAllocation::Cells);
    EXPECT_EQ(run({}, {}), 255);
    EXPECT_EQ(output(),
              std::string("Not enough available memory to run program.\n\n") + kVersionLines);
    EXPECT_FALSE(headless().bracketedPaste()) << "pastes left marked on the way out";
}

}  // namespace
