// What the command words write besides their rows: names in their messages
// shown as the rows show them, whatever bytes a variable's name holds, and
// the messages of names and files the command words cannot take.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/command_fixture.h"
#include "tests/support/status_printing.h"

namespace korvex::command_test {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::varEntry;

// A real of value 5.
Bytes realFive() {
    return Bytes{0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};
}

Bytes listOfOne() {
    Bytes list;
    appendWord(list, 1);
    appendBytes(list, realFive());
    return list;
}

// The first byte of text that a terminal takes as a control code (below
// 0x20 but the line end, or DEL); npos when there is none.
size_t controlByteIn(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7F) return i;
    }
    return std::string::npos;
}

// Names that hold control codes: every text about them, on either stream,
// shows them as the rows do, glyph for glyph.
TEST_F(CommandTest, NamesWithControlCodesReachNoTerminalRaw) {
    const std::string blink = "\x1b[5m";
    const std::string bell = "\x07\x1b]0;";
    Bytes group = varEntry(4, blink, listOfOne());
    appendBytes(group, varEntry(11, bell, Bytes(4, 0)));  // a type with no file of its own
    // A second name that gives the same file name as the first ("__5m").
    appendBytes(group, varEntry(4, "\x1b]5m", listOfOne()));
    writeFile("HOSTILE.47G", group);
    Bytes twice = varEntry(0, blink, realFive());
    writeFile("ONE.47G", twice);
    writeFile("TWO.47G", twice);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string inErr;  // a message that must be there
    };
    const Case cases[] = {
        {"export of a list as PNG",
         {"export", "--format", "png", "HOSTILE.47G"},
         "is not written as PNG"},
        {"export of two names to one file", {"export", "HOSTILE.47G"}, "is written already"},
        {"split of a type without a file", {"split", "HOSTILE.47G"}, "has no single-variable file"},
        {"split of two names to one file",
         {"split", "--overwrite", "HOSTILE.47G"},
         "is written already"},
        {"join of one name twice", {"join", "BOTH.47G", "ONE.47G", "TWO.47G"}, "given twice"},
        {"import under a name of control codes",
         {"import", "x.txt", "--name", blink, "--list"},
         "contains invalid characters"},
        {"receive into a group of control codes",
         {"receive", "--group", bell},
         "contains invalid characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
        EXPECT_EQ(controlByteIn(r.err), std::string::npos) << r.err;
        EXPECT_EQ(controlByteIn(r.out), std::string::npos) << r.out;
    }
}

// The name given, an empty base name, a directory, and a read-only disk.
TEST_F(CommandTest, MessagesSayWhatIsWrongWithTheNameGiven) {
    writeFile("A.47N", varEntry(0, "A", realFive()));

    // The name as given, not the name left once ".47G" is taken off it.
    CommandRun r = run({"join", ".47G", "A.47N"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("The filename  .47G  contains invalid characters."), std::string::npos)
        << r.err;

    // An image file needs a name before its extension.
    for (const char* file : {".png", "sub/.tif"}) {
        SCOPED_TRACE(file);
        r = run({"capture", file});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("FILE needs a name before its extension"), std::string::npos) << r.err;
        EXPECT_NE(::access(file, F_OK), 0);
    }

    // A directory is said to be one.
    ASSERT_EQ(::mkdir("DIR", 0755), 0);
    startCalculator();
    r = run({"send", "DIR"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "DIR              Can't open file\n");
    EXPECT_EQ(r.err, "korvex: DIR: Can't open file (Is a directory)\n");
}

// On a read-only file system a file replaced and a file made new give the
// system's reason alike.
TEST_F(CommandTest, AReadOnlyDiskGivesTheSystemsReasonForEveryFile) {
    ASSERT_EQ(::mkdir("ro", 0755), 0);
    if (::mount("tmpfs", "ro", "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no file system of our own to mount";
    writeFile("ro/OLD.47G", varEntry(0, "OLD", realFive()));
    writeFile("L.47G", varEntry(4, "L1", listOfOne()));
    writeFile("M.47G", varEntry(4, "M1", listOfOne()));
    ASSERT_TRUE(korvex::testing::writeBytes("ro/M1.csv", Bytes{'5', '\n'}));
    writeFile("OLD.47G", varEntry(0, "OLD", realFive()));
    ASSERT_EQ(::mount("tmpfs", "ro", "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string name;
    };
    const Case cases[] = {
        {"a new file", {"export", "--dir", "ro", "L.47G"}, "L1"},
        {"a file replaced", {"split", "--dir", "ro", "--overwrite", "OLD.47G"}, "OLD"},
        {"a file replaced by export", {"export", "--dir", "ro", "--overwrite", "M.47G"}, "M1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("korvex: " + c.name + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(Read-only file system)"), std::string::npos) << r.err;
    }
    ::umount("ro");
}

}  // namespace
}  // namespace korvex::command_test
