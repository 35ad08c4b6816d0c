// The reason line after a failed row: every command word follows a row that
// is not "Done" with "korvex: NAME: WORD (reason)" on standard error, the
// rows staying on standard output; and list's whole listing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>

#include "platform/files/dos_file.h"
#include "platform/files/files.h"
#include "platform/printer/printer_map.h"
#include "print/printer_driver.h"
#include "tests/support/command_fixture.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/print_items_text.h"
#include "tests/support/status_printing.h"
#include "varfile/catalogue.h"

namespace korvex::command_test {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::realBytes;
using korvex::testing::varEntry;

Bytes listOf(std::initializer_list<const char*> numbers) {
    Bytes list;
    appendWord(list, numbers.size());
    for (const char* n : numbers) appendBytes(list, realBytes(n));
    return list;
}

class ReasonTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        // A valid real, a group of two, and a damaged file: one checksum
        // byte wrong.
        writeFile("B.47N", varEntry(0, "B", realBytes("3")));
        Bytes group = varEntry(4, "L1", listOf({"1", "2"}));
        appendBytes(group, varEntry(12, "S", Bytes{2, 0, 'O', 'K'}));
        writeFile("TWO.47G", group);
        Bytes damaged = korvex::testing::varFileImage(varEntry(0, "D", realBytes("1")), "x");
        damaged.back() ^= 1;
        ASSERT_TRUE(korvex::testing::writeBytes("BAD.47N", damaged));
        std::ofstream("numbers.txt") << "1 2 3\n";
    }
    void TearDown() override {
        faults::dosClearInjectedFailure();
        CommandTest::TearDown();
    }
};

struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string err;
};

void runCases(const std::vector<Case>& cases,
              const std::function<CommandRun(const std::vector<std::string>&)>& run) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// A file that is not there: errno's text, for every command word that
// reads a file it is given.
TEST_F(ReasonTest, MissingFileGivesTheSystemsReason) {
    startCalculator();
    const std::string why = " (No such file or directory)\n";
    runCases(
        {
            {"send",
             {"send", "NOSUCH.47G"},
             "NOSUCH           Can't open file\n",
             "korvex: NOSUCH: Can't open file" + why},
            {"print",
             {"print", "--printer", "out.prn", "NOSUCH.47G"},
             "NOSUCH           Can't open file\n",
             "korvex: NOSUCH: Can't open file" + why},
            {"show", {"show", "NOSUCH.47G"}, "", "korvex: NOSUCH.47G: Can't open file" + why},
            {"export",
             {"export", "NOSUCH.47G"},
             "NOSUCH    GROUP  Can't open file\n",
             "korvex: NOSUCH: Can't open file" + why},
            {"split",
             {"split", "NOSUCH.47G"},
             "NOSUCH    GROUP  Can't open file\n",
             "korvex: NOSUCH: Can't open file" + why},
            {"join",
             {"join", "OUT.47G", "NOSUCH.47G"},
             "NOSUCH    GROUP  Can't open file\n",
             "korvex: NOSUCH: Can't open file" + why + "korvex join: OUT.47G is not written\n"},
            {"import",
             {"import", "nosuch.txt", "--name", "N", "--list"},
             "N         IMPRT  Can't open file\n",
             "korvex: N: Can't open file" + why},
        },
        run);
}

// A file whose checksum does not match has no errno: the plain reason.
TEST_F(ReasonTest, DamagedFileIsNotAValidVariableFile) {
    startCalculator();
    const std::string line = "korvex: BAD: Invalid File (not a valid variable file)\n";
    runCases(
        {
            {"send", {"send", "BAD.47N"}, "BAD              Invalid File\n", line},
            {"print",
             {"print", "--printer", "out.prn", "BAD.47N"},
             "BAD              Invalid File\n",
             line},
            {"show",
             {"show", "BAD.47N"},
             "",
             "korvex: BAD.47N: Invalid File (not a valid variable file)\n"},
            {"export", {"export", "BAD.47N"}, "BAD              Invalid File\n", line},
            {"split", {"split", "BAD.47N"}, "BAD              Invalid File\n", line},
        },
        run);
}

// A name refused: by the calculator on a send, by the mode on a receive, by
// the file system when a file of that name exists.
TEST_F(ReasonTest, RefusedNames) {
    calc_.setPolicy(zq47::Policy::Refuse);
    startCalculator();
    CommandRun r = run({"send", "B.47N"});
    session_.stop();
    EXPECT_EQ(r.out, "B         REAL   Not Accepted\n");
    EXPECT_EQ(r.err, "korvex: B: Not Accepted (the calculator refused it)\n");

    calc_.setPolicy(zq47::Policy::Accept);
    ASSERT_EQ(calc_.loadVarFile("B.47N"), 0);
    session_.pressSend({});
    startCalculator();
    r = run({"receive", "--backup"});
    session_.stop();
    EXPECT_EQ(r.out, "B         REAL   Not Accepted\n");
    EXPECT_EQ(r.err, "korvex: B: Not Accepted (not taken in this mode, or too large to store)\n");

    ASSERT_TRUE(korvex::testing::writeBytes("L1.csv", Bytes{'o', 'l', 'd'}));
    r = run({"export", "--format", "csv", "TWO.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "L1        LIST   Skipped\nS         STRNG  Skipped\n");
    // Each row's one line is its precise reason: the refusal of the first
    // is not the second's.
    EXPECT_EQ(r.err,
              "korvex export: L1.csv exists (--overwrite replaces it)\n"
              "korvex export: S: String is not written as CSV\n");
}

// Nothing at the other end of the cable: the calculator never answers.
TEST_F(ReasonTest, CalculatorThatDoesNotAnswer) {
    const std::string why = " (the calculator did not answer in time)\n";
    runCases(
        {
            {"send",
             {"send", "B.47N"},
             "B         REAL   Transmit Error\n",
             "korvex: B: Transmit Error" + why},
            {"capture",
             {"capture", "shot.tif"},
             "shot      TIFF   Transmit Error\n",
             "korvex: shot: Transmit Error" + why},
        },
        run);
    EXPECT_NE(::access("shot.tif", F_OK), 0);
}

// Counts the questions it is asked, and cancels each.
class CountingPrompt final : public platform::DiskErrorPrompt {
  public:
    int16_t ask(int16_t) override {
        ++asked;
        return 1;
    }
    int asked = 0;
};

// A command word run while another file layer is in use (as the full-screen
// program's, with its disk-error dialog) runs on one of its own: nobody is
// asked, the row says "Disk Error", and the caller's record is as it was.
TEST_F(ReasonTest, ACommandWordsDeviceFailureIsItsOwn) {
    CountingPrompt asking;
    platform::Files caller(platform::fileSystem(), &asking);
    const platform::FilesInUse use(caller);
    faults::dosInjectFailure(EIO, platform::DosOperation::Write);
    const CommandRun r = run({"export", "--format", "txt", "TWO.47G"});
    EXPECT_EQ(r.out, "L1        LIST   Disk Error\nS         STRNG  Done\n");
    EXPECT_EQ(asking.asked, 0);
    EXPECT_EQ(caller.failureCount(), 0);
    EXPECT_EQ(caller.criticalError().occurred, 0);
    EXPECT_EQ(&platform::files(), &caller);
}

// The errno of each row is its own failure's, also when a clean-up after it
// succeeded and when rows are reported after all their work.
TEST_F(ReasonTest, EachRowGivesTheErrnoOfItsOwnFailure) {
    // A device failure while writing: the temporary is removed after it.
    faults::dosInjectFailure(EIO, platform::DosOperation::Write);
    CommandRun r = run({"export", "--format", "txt", "TWO.47G"});
    EXPECT_EQ(r.out, "L1        LIST   Disk Error\nS         STRNG  Done\n");
    EXPECT_EQ(r.err, "korvex: L1: Disk Error (Input/output error)\n");

    // Two failed rows of one run, each with its own reason: a missing file,
    // then a file the calculator refuses.
    calc_.setPolicyFor("B", zq47::Policy::Refuse);
    startCalculator();
    r = run({"send", "NOSUCH.47G", "B.47N"});
    EXPECT_EQ(r.out, "NOSUCH           Can't open file\nB         REAL   Not Accepted\n");
    EXPECT_EQ(r.err,
              "korvex: NOSUCH: Can't open file (No such file or directory)\n"
              "korvex: B: Not Accepted (the calculator refused it)\n");
}

// A group received whose file cannot be made: every row says why, though
// the rows are written after the store.
TEST_F(ReasonTest, ReceivedRowsShareTheReasonOfTheirStore) {
    ASSERT_EQ(calc_.loadVarFile("TWO.47G"), 0);
    session_.pressSend({});
    startCalculator();
    // The first create is the look before the transfer whether the name is
    // free; the second is the store.
    faults::dosInjectFailure(EACCES, platform::DosOperation::Create, 1);
    const CommandRun r = run({"receive", "--group", "G"});
    faults::dosClearInjectedFailure();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "L1        LIST   Can't open file\n"
              "S         STRNG  Can't open file\n"
              "G         GROUP  Can't open file\n");
    EXPECT_EQ(r.err,
              "korvex: L1: Can't open file (Permission denied)\n"
              "korvex: S: Can't open file (Permission denied)\n"
              "korvex: G: Can't open file (Permission denied)\n");
}

// More files than the full-screen list holds: the command lists them all
// and says how many a screen would leave out.
TEST_F(ReasonTest, ListShowsEveryFileAndCountsWhatAScreenWouldNotShow) {
    ASSERT_EQ(::mkdir("many", 0755), 0);
    const Bytes image = korvex::testing::varFileImage(varEntry(0, "R", realBytes("1")), "c");
    constexpr int kFiles = 1537;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(
            korvex::testing::writeBytes("many/N" + std::to_string(10000 + i) + ".47G", image));
    }
    const CommandRun r = run({"list", "--dir", "many"});
    EXPECT_EQ(r.status, 0);
    size_t lines = 0;
    for (char c : r.out) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, static_cast<size_t>(kFiles));
    // In the file lists' order: by name.
    EXPECT_EQ(r.out.substr(0, 14), "N10000    GROU");
    EXPECT_NE(r.out.find("N11536    GROUP  c\n"), std::string::npos);
    EXPECT_EQ(r.err,
              "korvex list: the full-screen list shows 1500 of these 1537 files; 37 would not "
              "be shown\n");

    // The screens' table is what it was: the first 1500 the search found.
    ASSERT_TRUE(platform::dosSetCurrentDir("many"));
    varfile::Catalogue catalogue;
    EXPECT_EQ(varfile::scanVarFiles(varfile::kFilterAll, catalogue), 1500);
    ASSERT_TRUE(platform::dosSetCurrentDir(dir_.path()));

    // At the limit nothing is said.
    for (int i = 1500; i < kFiles; ++i)
        ASSERT_EQ(std::remove(("many/N" + std::to_string(10000 + i) + ".47G").c_str()), 0);
    const CommandRun exact = run({"list", "--dir", "many"});
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.err, "");
}

}  // namespace
}  // namespace korvex::command_test
