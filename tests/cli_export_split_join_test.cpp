// The command words export, split and join: files written from variable
// files built here byte by byte, read back by import and by the file reader.

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/command_fixture.h"
#include "tests/support/fault_walk.h"
#include "tests/support/status_printing.h"
#include "varfile/default_comment.h"

namespace korvex::command_test {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::fileBytes;
using korvex::testing::varEntry;

std::set<std::string> filesHere() {
    std::set<std::string> names;
    DIR* d = opendir(".");
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
    return names;
}

Bytes realOf(uint8_t flags, int e, uint8_t firstDigits) {
    Bytes r{flags};
    appendWord(r, static_cast<size_t>(0xFC00 + e));
    r.push_back(firstDigits);
    for (int i = 0; i < 6; ++i) r.push_back(static_cast<uint8_t>(0x12 + i * 0x11));
    return r;
}

// The data section of a variable file on disk.
Bytes dataSection(const std::string& path) {
    return korvex::testing::dataSection(fileBytes(path));
}

class ExportCommandTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        varfile::setCommentClock([] { return varfile::CommentDateTime{1994, 3, 15, 14, 7}; });
    }
    void TearDown() override {
        varfile::resetCommentClock();
        CommandTest::TearDown();
    }
};

Bytes complexList() {
    Bytes d;
    appendWord(d, 2);
    appendBytes(d, realOf(0x01, 3, 0x12));
    appendBytes(d, realOf(0x81, -999, 0x98));
    appendBytes(d, realOf(0x01, 999, 0x99));
    appendBytes(d, Bytes{0x01, 0x00, 0xFC, 0, 0, 0, 0, 0, 0, 0});  // the one zero
    return d;
}

TEST_F(ExportCommandTest, EveryVariableOfAGroupAsItsOwnFile) {
    Bytes string{2, 0, 'H', 'I'};
    Bytes picture;
    appendWord(picture, 1008);
    appendBytes(picture, Bytes(1008, 0x81));
    Bytes data = varEntry(5, "DATA", complexList());
    appendBytes(data, varEntry(12, "Str1", string));
    appendBytes(data, varEntry(17, "Pic1", picture));
    writeFile("MIX.47G", data);

    const CommandRun r = run({"export", "MIX.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DATA      LIST   Done\nStr1      STRNG  Done\nPic1      PIC    Done\n");
    EXPECT_EQ(filesHere(), (std::set<std::string>{"MIX.47G", "DATA.csv", "Str1.txt", "Pic1.png"}));
    EXPECT_EQ(fileBytes("Str1.txt"), (Bytes{'H', 'I', '\n'}));
    const std::string csv = [] {
        const Bytes b = fileBytes("DATA.csv");
        return std::string(b.begin(), b.end());
    }();
    EXPECT_EQ(csv, "1.2122334455667E+3,-9.8122334455667E-999,9.9122334455667E+999,0\n");
}

TEST_F(ExportCommandTest, TextFilesInTheLocalesCharacterSet) {
    // A string "θ→é" and a program line "2ᴇ⁻3→X".
    Bytes data = varEntry(12, "S", Bytes{3, 0, 0xC1, 0x1C, 0x96});
    appendBytes(data, varEntry(18, "P", Bytes{7, 0, 0, '2', 0x1B, 0x1A, '3', 0x1C, 'X'}));
    writeFile("TEXT.47G", data);
    struct Case {
        const char* locale;
        std::string string;
        std::string program;
    } cases[] = {
        {"C.UTF-8", "θ→é\n", "2ᴇ⁻3→X\n"},
        {"C", "theta->e\n", "2E-3->X\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        useLocale(c.locale);
        const CommandRun r = run({"export", "--overwrite", "TEXT.47G"});
        EXPECT_EQ(r.status, 0) << r.err;
        const Bytes string = fileBytes("S.txt");
        const Bytes program = fileBytes("P.txt");
        EXPECT_EQ(std::string(string.begin(), string.end()), c.string);
        EXPECT_EQ(std::string(program.begin(), program.end()), c.program);
    }
}

TEST_F(ExportCommandTest, ImportOfTheExportIsTheVariableByteForByte) {
    Bytes vector{1, 3};
    for (int i = 0; i < 3; ++i)
        appendBytes(vector, realOf(i == 1 ? 0x80 : 0x00, i * 400 - 400, 0x31));
    Bytes matrix{2, 3};  // 2 columns, 3 rows
    for (int i = 0; i < 12; ++i) appendBytes(matrix, realOf(0x01, i - 6, 0x45));
    struct Case {
        Bytes entry;
        std::vector<std::string> export_;
        std::vector<std::string> import;
    } cases[] = {
        {varEntry(5, "DATA", complexList()), {"--format", "tsv"}, {"--list", "--complex"}},
        {varEntry(2, "VEC", vector), {"--column", "--format", "txt"}, {"--vector"}},
        {varEntry(7, "M2", matrix), {}, {"--matrix", "3x2", "--complex"}},
    };
    for (const Case& c : cases) {
        const std::string name = varfile::VarEntry(c.entry.data()).nameText();
        SCOPED_TRACE(name);
        writeFile("ORIG.47G", c.entry);
        std::vector<std::string> args = {"export", "--overwrite", "ORIG.47G"};
        args.insert(args.end(), c.export_.begin(), c.export_.end());
        ASSERT_EQ(run(args).status, 0);
        const std::string extension = c.export_.empty() ? ".csv" : "." + c.export_.back();
        // --name names the variable and its file: the variable's own name
        // gives back its entry.
        args = {"import", name + extension, "--name", name};
        args.insert(args.end(), c.import.begin(), c.import.end());
        const CommandRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dataSection(name + ".47G"), c.entry);
        std::remove((name + ".47G").c_str());
    }
}

TEST_F(ExportCommandTest, RefusalsLeaveNothingBehind) {
    Bytes list;
    appendWord(list, 1);
    appendBytes(list, realOf(0x00, 0, 0x50));
    writeFile("L.47G", varEntry(4, "L1", list));

    // An existing output is kept unless --overwrite.
    ASSERT_TRUE(korvex::testing::writeBytes("L1.csv", Bytes{'o', 'l', 'd'}));
    CommandRun r = run({"export", "L.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "L1        LIST   Skipped\n");
    EXPECT_EQ(fileBytes("L1.csv"), (Bytes{'o', 'l', 'd'}));
    r = run({"export", "--overwrite", "L.47G"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(fileBytes("L1.csv"), (Bytes{'o', 'l', 'd'}));
    std::remove("L1.csv");

    // A format the type is not written in: one line for the row, the
    // precise one; and a format nobody knows.
    writeFile("A.47N", varEntry(0, "A", realOf(0x00, 0, 0x50)));
    r = run({"export", "--format", "png", "A.47N"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "A         REAL   Skipped\n");
    EXPECT_EQ(r.err, "korvex export: A: Real is not written as PNG\n");
    std::remove("A.47N");
    r = run({"export", "--format", "png", "L.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvex export: L1: List is not written as PNG\n");
    EXPECT_EQ(run({"export", "--format", "xls", "L.47G"}).status, 2);
    EXPECT_EQ(run({"export", "--format", "csv", "--scale", "2", "L.47G"}).status, 2);
    EXPECT_EQ(run({"export", "--scale", "17", "L.47G"}).status, 2);

    // A damaged file: one checksum byte wrong.
    Bytes damaged = korvex::testing::varFileImage(varEntry(4, "L2", list));
    damaged.back() ^= 1;
    ASSERT_TRUE(korvex::testing::writeBytes("BAD.47G", damaged));
    r = run({"export", "BAD.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "BAD       GROUP  Invalid File\n");
    EXPECT_EQ(r.err, "korvex: BAD: Invalid File (not a valid variable file)\n");
    EXPECT_EQ(filesHere(), (std::set<std::string>{"L.47G", "BAD.47G"}));

    // The largest scale there is writes.
    Bytes picture;
    appendWord(picture, 1008);
    appendBytes(picture, Bytes(1008, 0x81));
    writeFile("P.47G", varEntry(17, "Pic1", picture));
    r = run({"export", "--scale", "16", "P.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Pic1      PIC    Done\n");
}

// The files export writes are the PC's own: each gets exactly the name its
// row shows, and a file whose name differs only in case is another file,
// never replaced, not even with --overwrite; two variables whose names differ
// only in case get a file each.
TEST_F(ExportCommandTest, NamesAreExactAndAFileDifferingInCaseIsAnotherFile) {
    Bytes list;
    appendWord(list, 1);
    appendBytes(list, realOf(0x00, 0, 0x50));
    Bytes data = varEntry(0, "AB", realOf(0x00, 1, 0x25));
    appendBytes(data, varEntry(4, "L1", list));
    appendBytes(data, varEntry(0, "ab", realOf(0x00, 2, 0x75)));
    writeFile("G.47G", data);
    const Bytes old{'o', 'l', 'd'};
    ASSERT_TRUE(korvex::testing::writeBytes("l1.csv", old));

    CommandRun r = run({"export", "--overwrite", "G.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "AB        REAL   Done\nL1        LIST   Done\nab        REAL   Done\n");
    EXPECT_EQ(filesHere(),
              (std::set<std::string>{"G.47G", "AB.csv", "ab.csv", "L1.csv", "l1.csv"}));
    EXPECT_EQ(fileBytes("l1.csv"), old);
    const Bytes ab = fileBytes("AB.csv");
    EXPECT_EQ(std::string(ab.begin(), ab.end()), "2.5122334455667E+1\n");
    EXPECT_NE(fileBytes("ab.csv"), fileBytes("AB.csv"));

    // Without --overwrite only a file of the very same name is kept.
    ASSERT_EQ(std::remove("AB.csv"), 0);
    r = run({"export", "G.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "AB        REAL   Done\nL1        LIST   Skipped\nab        REAL   Skipped\n");
    EXPECT_EQ(fileBytes("l1.csv"), old);
}

// A variable holding a number import would not give back (a digit above 9)
// is Skipped with the reason, and nothing is written for it; the others are.
TEST_F(ExportCommandTest, ANumberImportWouldNotGiveBackSkipsItsVariable) {
    Bytes data = varEntry(0, "A", realOf(0x00, 0, 0x50));
    appendBytes(data, varEntry(0, "B", Bytes{0x00, 0x00, 0xFC, 0x1A, 0, 0, 0, 0, 0, 0}));
    writeFile("G.47G", data);
    const CommandRun r = run({"export", "G.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "A         REAL   Done\nB         REAL   Skipped\n");
    EXPECT_EQ(r.err,
              "korvex: B: Skipped (a number holds a digit above 9, which import does not read)\n");
    EXPECT_EQ(filesHere(), (std::set<std::string>{"G.47G", "A.csv"}));
}

TEST_F(ExportCommandTest, SplitThenJoinGivesTheVariablesBack) {
    Bytes string{3, 0, 'A', 'B', 'C'};
    Bytes data = varEntry(5, "DATA", complexList());
    appendBytes(data, varEntry(12, "Str1", string));
    appendBytes(data, varEntry(0, "X", realOf(0x80, 7, 0x33)));
    writeFile("ALL.47G", data, "My own comment");
    ASSERT_EQ(mkdir("parts", 0755), 0);

    CommandRun r = run({"split", "--dir", "parts", "ALL.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DATA      LIST   Done\nStr1      STRNG  Done\nX         REAL   Done\n");
    for (const char* name : {"parts/DATA.47L", "parts/Str1.47S", "parts/X.47N"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(varfile::readVarFile(name).status, link::status::kDone);
    }
    EXPECT_EQ(dataSection("parts/Str1.47S"), varEntry(12, "Str1", string));
    const Bytes single = fileBytes("parts/X.47N");
    EXPECT_EQ(std::string(single.begin() + 11, single.begin() + 11 + 28),
              "Real file dated 03/15/94, 14");

    r = run({"join", "JOINED.47G", "parts/DATA.47L", "parts/Str1.47S", "parts/X.47N"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "JOINED    GROUP  Done\n");
    EXPECT_EQ(dataSection("JOINED.47G"), data);
    const Bytes joined = fileBytes("JOINED.47G");
    EXPECT_EQ(std::string(joined.begin() + 11, joined.begin() + 11 + 34),
              "Grouped file dated 03/15/94, 14:07");

    // Split again without --overwrite: every file is kept.
    r = run({"split", "--dir", "parts", "ALL.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "DATA      LIST   Skipped\nStr1      STRNG  Skipped\nX         REAL   Skipped\n");
}

// split writes every file first and puts them in place after one sync. A
// failure at any file call leaves no temporary, and a row is Done exactly
// when its file is there and reads back whole; a failed sync puts none of
// them in place.
TEST_F(ExportCommandTest, SplitPutsItsFilesInPlaceOnlyOnceAllAreOnTheDisk) {
    Bytes data = varEntry(5, "DATA", complexList());
    appendBytes(data, varEntry(12, "Str1", Bytes{3, 0, 'A', 'B', 'C'}));
    appendBytes(data, varEntry(0, "X", realOf(0x80, 7, 0x33)));
    writeFile("ALL.47G", data);
    const char* const files[] = {"DATA.47L", "Str1.47S", "X.47N"};
    auto prepare = [&] {
        std::filesystem::remove_all("parts");
        ASSERT_EQ(mkdir("parts", 0755), 0);
    };
    auto partsHere = [] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator("parts"))
            names.insert(e.path().filename().string());
        return names;
    };
    CommandRun r;
    auto split = [&] {
        r = run({"split", "--dir", "parts", "ALL.47G"});
        return r.status == 0 ? link::status::kDone : link::status::kDiskError;
    };
    testing::FaultWalkTally tally;
    testing::walkDiskFaults(
        tally, "split", prepare, split, [&](const testing::InjectedFault&, int, link::LinkStatus) {
            std::set<std::string> placed;
            std::istringstream rows(r.out);
            size_t row = 0;
            for (std::string line; std::getline(rows, line) && row < 3; ++row) {
                if (line.ends_with("Done")) placed.insert(files[row]);
            }
            // A failure reading ALL.47G is its one row; one
            // at --dir, none.
            if (r.out.empty() || r.out.starts_with("ALL ")) row = 3;
            EXPECT_EQ(row, 3u) << r.out;
            EXPECT_EQ(partsHere(), placed) << r.out;
            for (const std::string& f : placed)
                EXPECT_EQ(varfile::readVarFile("parts/" + f).status, link::status::kDone) << f;
            return !::testing::Test::HasFailure();
        });
    EXPECT_GT(tally.tried, 0);

    // The last write-kind call of a split is its one sync: failing there, no
    // file is put in place.
    int lastWrite = 0;
    for (int k = 1; k < 200; ++k) {
        prepare();
        faults::dosInject({EIO, platform::DosOperation::Write, k, -1});
        split();
        const bool reached = !faults::dosInjectionPending();
        faults::dosClearInjectedFailure();
        if (!reached) break;
        lastWrite = k;
    }
    ASSERT_GT(lastWrite, 3);
    prepare();
    faults::dosInject({EIO, platform::DosOperation::Write, lastWrite, -1});
    EXPECT_EQ(split(), link::status::kDiskError);
    faults::dosClearInjectedFailure();
    EXPECT_EQ(r.out,
              "DATA      LIST   Disk Error\nStr1      STRNG  Disk Error\nX         REAL   Disk "
              "Error\n");
    EXPECT_TRUE(partsHere().empty());
}

TEST_F(ExportCommandTest, JoinRefusesNamesTwiceAndGroupsTooLarge) {
    writeFile("A.47G", varEntry(0, "X", realOf(0, 0, 0x10)));
    CommandRun r = run({"join", "OUT.47G", "A.47G", "A.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "OUT       GROUP  Not Accepted\n");
    EXPECT_NE(r.err.find("X is given twice"), std::string::npos);

    // Print-screen images have no name: two of them are not one name twice.
    writeFile("I1.47G", varEntry(20, "", Bytes(1024, 0x0F)));
    writeFile("I2.47G", varEntry(20, "", Bytes(1024, 0xF0)));
    r = run({"join", "SHOTS.47G", "I1.47G", "I2.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    Bytes shots = varEntry(20, "", Bytes(1024, 0x0F));
    appendBytes(shots, varEntry(20, "", Bytes(1024, 0xF0)));
    EXPECT_EQ(dataSection("SHOTS.47G"), shots);

    // 749 variables a file: two files hold 1498, one more than a group takes.
    auto many = [](char prefix, size_t count) {
        Bytes d;
        for (size_t i = 0; i < count; ++i) {
            const std::string name = std::string(1, prefix) + std::to_string(i);
            appendBytes(d, varEntry(0, name, realOf(0, 0, 0x10)));
        }
        return d;
    };
    writeFile("B.47G", many('B', 749));
    writeFile("C.47G", many('C', 749));
    writeFile("D.47G", many('D', 748));
    r = run({"join", "OUT.47G", "B.47G", "C.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "OUT       GROUP  File Too Large\n");
    EXPECT_NE(r.err.find("at most 1497 variables"), std::string::npos);
    EXPECT_EQ(run({"join", "OUT.47G", "B.47G", "D.47G"}).status, 0);
    std::remove("OUT.47G");

    // Two files of 24000 bytes would make one of more than 43000.
    Bytes big;
    appendWord(big, 2397);
    appendBytes(big, Bytes(2397 * 10, 0));
    writeFile("E.47G", varEntry(4, "E", big));
    writeFile("F.47G", varEntry(4, "F", big));
    r = run({"join", "OUT.47G", "E.47G", "F.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("43000 bytes or more"), std::string::npos);
    EXPECT_FALSE(filesHere().count("OUT.47G"));

    // Two strings that make a file of exactly 43000 bytes are refused; one
    // byte less is joined.
    const auto string = [](size_t length) {
        Bytes s;
        appendWord(s, length);
        appendBytes(s, Bytes(length, 'a'));
        return s;
    };
    const size_t firstLength = 20000;
    const size_t entryOverhead = varEntry(12, "S", string(0)).size();
    const size_t secondLength =
        varfile::kFileBufferSize - varfile::kFileOverhead - 2 * entryOverhead - firstLength;
    writeFile("S1.47G", varEntry(12, "S", string(firstLength)));
    for (const size_t less : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(less);
        writeFile("S2.47G", varEntry(12, "T", string(secondLength - less)));
        r = run({"join", "OUT.47G", "S1.47G", "S2.47G"});
        if (less == 0) {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("43000 bytes or more"), std::string::npos) << r.err;
            EXPECT_FALSE(filesHere().count("OUT.47G"));
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(fileBytes("OUT.47G").size(), varfile::kFileBufferSize - 1);
        }
    }
    std::remove("OUT.47G");

    // Split refuses a group of more than 1497 variables.
    writeFile("G.47G", many('G', 1498));
    r = run({"split", "G.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("more than 1497"), std::string::npos);
}

}  // namespace
}  // namespace korvex::command_test
