// The simulated calculator's own logic: its memory and variable files, its
// display, backups, policies, faults and scripts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/calc_faults.h"
#include "sim/calc_script.h"
#include "sim/calculator.h"
#include "tests/support/scratch_dir.h"

namespace zq47 {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first: 1024 becomes 0, 4. Bits above the sixteenth are dropped.
void put16(Bytes& b, size_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// One entry: the header's length, then data length, type, name length and name, then the data
// length again and the data. The header length counts what lies between itself and the second data
// length, which is 4 + the name. "A" with ten bytes of data gives 5, 0, 10, 0, 0, 1, 'A', 10, 0
// and the data, 19 bytes in all.
Bytes entry(uint8_t type, const std::string& name, const Bytes& data) {
    Bytes e;
    put16(e, 4 + name.size());
    put16(e, data.size());
    e.push_back(type);
    e.push_back(static_cast<uint8_t>(name.size()));
    e.insert(e.end(), name.begin(), name.end());
    put16(e, data.size());
    e.insert(e.end(), data.begin(), data.end());
    return e;
}

// A whole variable file around a data section, built byte by byte.
Bytes varFile(const Bytes& section) {
    // The signature takes 11 bytes and the comment 42, so the section's length stands at byte 53
    // and the section starts at byte 55. The tests below use those offsets.
    Bytes f = {'*', '*', 'Z', 'Q', '4', '7', '*', '*', 26, 12, 0};
    Bytes comment(42, 0);
    f.insert(f.end(), comment.begin(), comment.end());
    put16(f, section.size());
    f.insert(f.end(), section.begin(), section.end());
    // The checksum covers the section alone, so the comment can differ between two files without
    // changing it.
    unsigned sum = 0;
    for (uint8_t b : section) sum += b;
    put16(f, sum & 0xFFFF);
    return f;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const Bytes kReal = {0, 0x00, 0x40, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x98};

TEST(SimMemory, GroupFileLoadsEveryEntryInOrder) {
    // The scratch directory is also the working directory: a file written under a bare name is
    // found through dir.path() too.
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    writeBytes("ALL.47G", varFile(concat({entry(0, "A", kReal), entry(12, "STR", {'h', 'i'}),
                                          entry(23, "", Bytes(10, 7))})));
    Calculator calc;
    ASSERT_EQ(calc.loadVarFile("ALL.47G"), 0);
    ASSERT_EQ(calc.variables().size(), 3u);
    EXPECT_EQ(calc.variables()[0].name, "A");
    EXPECT_EQ(calc.variables()[0].data, kReal);
    EXPECT_EQ(calc.variables()[1].type, 12);
    EXPECT_EQ(calc.variables()[1].data, (Bytes{'h', 'i'}));
    EXPECT_EQ(calc.variables()[2].type, 23);
    EXPECT_EQ(calc.variables()[2].name, "");
}

// A print-screen image's entry header ends with its type (H = 3); saved
// again, the image keeps that header.
TEST(SimMemory, PrintScreenEntryWithoutANameLength) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const Bytes image(1024, 0x5A);
    // A header length of 3 covers just the data length and the type. The 0, 4 on either side of
    // the type is 1024, the size of the image.
    Bytes imageEntry = {3, 0, 0, 4, kPrintScreenType, 0, 4};
    imageEntry.insert(imageEntry.end(), image.begin(), image.end());
    // The image stands between two ordinary entries, so a loader that looked for a name length in
    // it would lose its place and miss the third.
    const Bytes section = concat({entry(0, "A", kReal), imageEntry, entry(12, "E", {})});
    writeBytes("IMG.47G", varFile(section));
    Calculator calc;
    ASSERT_EQ(calc.loadVarFile("IMG.47G"), 0);
    ASSERT_EQ(calc.variables().size(), 3u);
    EXPECT_EQ(calc.variables()[1].type, kPrintScreenType);
    EXPECT_EQ(calc.variables()[1].name, "");
    EXPECT_EQ(calc.variables()[1].data, image);
    ASSERT_EQ(calc.saveVarFiles(".", SaveLayout::GroupFile), 0);
    const Bytes saved = readBytes("MEMORY.47G");
    ASSERT_GE(saved.size(), 55 + section.size());
    EXPECT_EQ(Bytes(saved.begin() + 55, saved.begin() + 55 + static_cast<long>(section.size())),
              section);

    // Of any other type, such a header is too short.
    Bytes shortReal = {3, 0, 1, 0, 0, 1, 0, 9};
    // varFile gives this file a right checksum, so the refusal comes from the header alone.
    writeBytes("BAD.47G", varFile(shortReal));
    std::string why;
    EXPECT_EQ(calc.loadVarFile("BAD.47G", &why), -7);
}

// A name stands for one variable whatever its type, and a nameless variable is known by its type.
// The second X takes the place of the first and the second 23 that of the first 23, so five stores
// leave three variables in the order X, 23, 24.
TEST(SimMemory, SameNameReplacesAndNamelessVariablesReplaceBySameType) {
    Calculator calc;
    calc.store({0, "X", {1}});
    calc.store({23, "", {2}});
    calc.store({24, "", {3}});
    calc.store({4, "X", {4}});
    calc.store({23, "", {5}});
    ASSERT_EQ(calc.variables().size(), 3u);
    EXPECT_EQ(calc.find("X")->type, 4);
    EXPECT_EQ(calc.variables()[1].data, Bytes{5});
    EXPECT_EQ(calc.variables()[2].type, 24);
}

TEST(SimMemory, InvalidFilesAreRefusedAndLeaveTheMemoryAlone) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    Bytes good = varFile(entry(0, "A", kReal));
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes badSignature = good;
    badSignature[10] = 1;
    Bytes appended = good;
    appended.push_back(0);
    Bytes badSum = good;
    // The last byte is the checksum's high byte, so flipping its lowest bit puts the sum off by
    // 256.
    badSum.back() ^= 1;
    Bytes lengthsDiffer = entry(0, "A", kReal);
    lengthsDiffer[2] = 9;  // the first copy of the data length
    Bytes longName = entry(0, "ABCDEFGHI", kReal);
    Bytes cutShort = entry(0, "A", kReal);
    cutShort.pop_back();
    // The cases passed through varFile have a right section length and checksum, so the refusal
    // has to come from what the case names. In the backup case the second entry has type 29 and
    // parts of 1, 0 and 0 bytes, just as its header says; what is wrong is the variable before it.
    const Case cases[] = {
        {"signature", badSignature},
        {"byte behind the checksum", appended},
        {"checksum", badSum},
        {"no data", varFile({})},
        {"data lengths differ", varFile(lengthsDiffer)},
        {"name of nine", varFile(longName)},
        {"entry cut short", varFile(cutShort)},
        {"backup not alone", varFile(concat({entry(0, "A", kReal), Bytes{7, 0, 1, 0, 29, 0, 0, 0, 0,
                                                                         1, 0, 9, 0, 0, 0, 0}}))},
        {"too short for a file", Bytes(30, 0)},
    };
    for (const Case& c : cases) {
        writeBytes("BAD.47N", c.bytes);
        Calculator calc;
        // KEEP shows that a refused file neither clears the memory nor adds to it.
        calc.store({1, "KEEP", {1, 2}});
        std::string why;
        EXPECT_EQ(calc.loadVarFile("BAD.47N", &why), -7) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        ASSERT_EQ(calc.variables().size(), 1u) << c.what;
        EXPECT_EQ(calc.variables()[0].name, "KEEP") << c.what;
    }
    Calculator calc;
    // -4 is for a file that is not there, -7 above for one whose content is refused.
    EXPECT_EQ(calc.loadVarFile("MISSING.47N"), -4);
}

TEST(SimMemory, DirectoryLoadsVariableFilesInNameOrderAndLeavesOutBackups) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // This file and the next both hold an X, so the value left at the end tells which was loaded
    // last.
    writeBytes("b.47n", varFile(entry(0, "X", {2})));
    writeBytes("A.47N", varFile(entry(0, "X", {1})));
    writeBytes("C.47L", varFile(entry(4, "L1", {3})));
    writeBytes("BROKEN.47N", Bytes(60, 0));
    writeBytes("NOTES.TXT", {'x'});
    // A symlink loop and a dangling link are no variable files.
    ASSERT_EQ(::symlink("LOOP.47N", "LOOP.47N"), 0);
    ASSERT_EQ(::symlink("NOWHERE.47N", "DANGLING.47N"), 0);
    Calculator other;
    other.store({0, "Q", {9}});
    Backup b;
    ASSERT_EQ(other.makeBackup(b), 0);
    // A backup entry is the header's length and the header, then each part with its own length in
    // front, so the three parts can be read back without looking into them.
    Bytes backupEntry;
    put16(backupEntry, b.header.size());
    backupEntry.insert(backupEntry.end(), b.header.begin(), b.header.end());
    for (const auto& part : b.parts) {
        put16(backupEntry, part.size());
        backupEntry.insert(backupEntry.end(), part.begin(), part.end());
    }
    writeBytes("BACKUP.47B", varFile(backupEntry));

    Calculator calc;
    std::vector<std::string> problems;
    // A.47N, b.47n and C.47L count as loaded, which makes three files but two variables, since the
    // second X replaced the first. The broken file is reported in problems; the text file, the
    // links and the backup are passed over without a report.
    EXPECT_EQ(calc.loadDirectory(dir.path(), &problems), 3);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("BROKEN"), std::string::npos);
    ASSERT_EQ(calc.variables().size(), 2u);
    EXPECT_EQ(calc.find("X")->data, Bytes{2});  // b.47n after A.47N
    EXPECT_EQ(calc.find("Q"), nullptr);
    EXPECT_EQ(calc.loadDirectory(dir.path() + "/nowhere"), -4);

    // Loaded on its own, the backup replaces the memory.
    ASSERT_EQ(calc.loadVarFile("BACKUP.47B"), 0);
    ASSERT_EQ(calc.variables().size(), 1u);
    EXPECT_EQ(calc.find("Q")->data, Bytes{9});
}

TEST(SimMemory, SavedFilesLoadBackToTheSameMemory) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    Calculator calc;
    calc.store({0, "A", kReal});
    calc.store({0, "a", {1}});          // clashes with A on a case-blind disk
    calc.store({12, "x/y", {'s'}});     // a character no file name takes
    calc.store({23, "", Bytes(4, 1)});  // nameless: named by its type
    calc.store({21, "ODD", {5}});       // no file letter of its own
    std::vector<std::string> written;
    ASSERT_EQ(calc.saveVarFiles(dir.path(), SaveLayout::FilePerVariable, &written), 0);
    EXPECT_EQ(written,
              (std::vector<std::string>{"A.47N", "a1.47N", "x_y.47S", "Func.47R", "ODD.47G"}));
    Bytes expected = varFile(entry(0, "A", kReal));
    Bytes actual = readBytes("A.47N");
    ASSERT_EQ(actual.size(), expected.size());
    // Everything but the comment is fixed.
    EXPECT_TRUE(std::equal(actual.begin(), actual.begin() + 11, expected.begin()));
    // Bytes 11 to 52 are the comment; from 53 on come the section's length, the section and the
    // checksum.
    EXPECT_TRUE(std::equal(actual.begin() + 53, actual.end(), expected.begin() + 53));

    Calculator back;
    EXPECT_EQ(back.loadDirectory(dir.path()), 5);
    ASSERT_EQ(back.variables().size(), 5u);
    // Loading goes by file name, which need not be the order of storing, so each variable is
    // looked for by type, name and content.
    for (const Variable& v : calc.variables()) {
        bool found = false;
        for (const Variable& w : back.variables()) {
            found = found || (w.type == v.type && w.name == v.name && w.data == v.data);
        }
        EXPECT_TRUE(found) << v.name;
    }

    std::filesystem::create_directory("group");
    written.clear();
    ASSERT_EQ(calc.saveVarFiles("group", SaveLayout::GroupFile, &written), 0);
    EXPECT_EQ(written, std::vector<std::string>{"MEMORY.47G"});
    Calculator fromGroup;
    ASSERT_EQ(fromGroup.loadVarFile("group/MEMORY.47G"), 0);
    ASSERT_EQ(fromGroup.variables().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(fromGroup.variables()[i].name, calc.variables()[i].name);
        EXPECT_EQ(fromGroup.variables()[i].data, calc.variables()[i].data);
    }

    Calculator empty;
    written.clear();
    // An empty memory is a success without a file: the result is 0 and no name is listed.
    EXPECT_EQ(empty.saveVarFiles("group", SaveLayout::GroupFile, &written), 0);
    EXPECT_TRUE(written.empty());
}

// The save directory is checked when the calculator starts, so that its
// memory is not lost at the stop: a directory the process can create a file
// in, and nothing left there by the check.
TEST(SimMemory, ASaveDirectoryThatCannotTakeTheFilesIsNamedAtTheStart) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::filesystem::create_directory("calc");
    { std::ofstream("plain.txt") << "x"; }
    EXPECT_EQ(saveDirProblem("calc"), "");
    EXPECT_TRUE(std::filesystem::is_empty("calc")) << "the check left a file behind";
    EXPECT_EQ(saveDirProblem("missing"), "missing: no such directory");
    EXPECT_EQ(saveDirProblem("missing/deeper"), "missing/deeper: no such directory");
    EXPECT_EQ(saveDirProblem("plain.txt"), "plain.txt: not a directory");

    // A directory without write permission; root may write anywhere its
    // rights reach, but not into /sys.
    std::filesystem::create_directory("locked");
    std::filesystem::permissions(
        "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string unwritable = geteuid() == 0 ? "/sys" : "locked";
    if (std::filesystem::is_directory(unwritable)) {
        // rfind with position 0 can match only at the start, so this checks how the message begins
        // and leaves the reason in the brackets open.
        EXPECT_EQ(saveDirProblem(unwritable).rfind(unwritable + ": cannot be written (", 0), 0u)
            << saveDirProblem(unwritable);
    }
    std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
}

TEST(SimBackup, OwnLayoutRoundTripsTheWholeMemory) {
    Calculator calc;
    calc.store({0, "A", kReal});
    calc.store({12, "S", {}});
    calc.store({18, "PROG", Bytes(300, 0x42)});
    Backup b;
    ASSERT_EQ(calc.makeBackup(b), 0);
    EXPECT_EQ(b.header[2], 29);
    for (const auto& part : b.parts) EXPECT_FALSE(part.empty());
    // The header gives the three part lengths around the type byte.
    EXPECT_EQ(b.header.size(), 7u);
    // The lengths are low byte first: a part of 300 bytes would give 44 and 1. Bytes 0 and 1
    // belong to the first part and 5 and 6 to the third; byte 2 is the type.
    EXPECT_EQ(b.header[0] | (b.header[1] << 8), static_cast<int>(b.parts[0].size()));
    EXPECT_EQ(b.header[5] | (b.header[6] << 8), static_cast<int>(b.parts[2].size()));

    Calculator other;
    // GONE must vanish: restoring replaces the memory, it does not add to it.
    other.store({1, "GONE", {1}});
    EXPECT_TRUE(other.restoreBackup(b));
    ASSERT_EQ(other.variables().size(), 3u);
    EXPECT_EQ(other.find("GONE"), nullptr);
    EXPECT_EQ(other.find("PROG")->data, Bytes(300, 0x42));
    EXPECT_TRUE(other.find("S")->data.empty());
    EXPECT_FALSE(other.holdsForeignBackup());

    // Even an empty memory makes three non-empty parts.
    Calculator blank;
    ASSERT_EQ(blank.makeBackup(b), 0);
    for (const auto& part : b.parts) EXPECT_FALSE(part.empty());
}

TEST(SimBackup, ForeignBackupBecomesTheMemoryAsItCame) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    Backup foreign;
    // The type byte is in its place, but the lengths do not fit: bytes 0 and 1 say 9 where the
    // first part has three bytes. The calculator must hand the header back as it came, not work it
    // out again from the parts.
    foreign.header = {9, 0, 29, 1, 2, 3, 4, 5, 6};
    foreign.parts = {Bytes{1, 2, 3}, Bytes{}, Bytes(40, 0xEE)};
    Calculator calc;
    calc.store({0, "A", kReal});
    // False means here that the content was not understood, not that the backup was turned away:
    // it is held whole in place of the variables, and A is gone.
    EXPECT_FALSE(calc.restoreBackup(foreign));
    EXPECT_TRUE(calc.holdsForeignBackup());
    EXPECT_TRUE(calc.variables().empty());
    Backup out;
    ASSERT_EQ(calc.makeBackup(out), 0);
    EXPECT_EQ(out.header, foreign.header);
    EXPECT_EQ(out.parts, foreign.parts);

    std::vector<std::string> written;
    // A foreign backup gives no single variables to write, so even this layout makes one file.
    ASSERT_EQ(calc.saveVarFiles(dir.path(), SaveLayout::FilePerVariable, &written), 0);
    EXPECT_EQ(written, std::vector<std::string>{"BACKUP.47B"});
    Calculator back;
    ASSERT_EQ(back.loadVarFile("BACKUP.47B"), 0);
    ASSERT_TRUE(back.holdsForeignBackup());
    ASSERT_EQ(back.makeBackup(out), 0);
    EXPECT_EQ(out.parts, foreign.parts);

    // Storing a variable starts a memory of this calculator's own again.
    calc.store({0, "B", kReal});
    EXPECT_FALSE(calc.holdsForeignBackup());
    EXPECT_EQ(calc.variables().size(), 1u);
}

// Sixteen bytes make a row, and the highest bit is the leftmost pixel: pixel (x, y) is bit 0x80 >>
// (x % 8) of byte y * 16 + x / 8. For (9, 2) that is byte 33 and 0x80 >> 1 = 0x40; for (127, 63)
// it is byte 1023 and 0x01.
TEST(SimDisplay, PixelAddressingAndTheDefaultPicture) {
    DisplayImage img{};
    setDisplayPixel(img, 0, 0, true);
    EXPECT_EQ(img[0], 0x80);
    setDisplayPixel(img, 127, 63, true);
    EXPECT_EQ(img[1023], 0x01);
    setDisplayPixel(img, 9, 2, true);
    EXPECT_EQ(img[33], 0x40);
    EXPECT_TRUE(displayPixel(img, 9, 2));
    setDisplayPixel(img, 9, 2, false);
    EXPECT_EQ(img[33], 0x00);
    // By the plain formula x = 128 would fall into byte 16, the first pixel of the next row.
    setDisplayPixel(img, 128, 0, true);  // outside: ignored
    EXPECT_FALSE(displayPixel(img, -1, 0));

    const DisplayImage d = Calculator::defaultDisplay();
    EXPECT_EQ(Calculator().display(), d);
    for (int x = 0; x < 128; ++x) {
        EXPECT_TRUE(displayPixel(d, x, 0));
        EXPECT_TRUE(displayPixel(d, x, 63));
    }
    for (int y = 0; y < 64; ++y) {
        EXPECT_TRUE(displayPixel(d, 0, y));
        EXPECT_TRUE(displayPixel(d, 127, y));
    }
    EXPECT_FALSE(displayPixel(d, 1, 1));
    EXPECT_TRUE(displayPixel(d, 4, 4));  // the top stroke of the Z
    // The count leaves out the frame, whose 2 * 128 + 2 * 64 - 4 = 380 pixels alone would pass the
    // limit of 150.
    int dark = 0;
    for (int y = 1; y < 63; ++y) {
        for (int x = 1; x < 127; ++x) dark += displayPixel(d, x, y);
    }
    EXPECT_GT(dark, 150);  // text, axes and the curve inside the frame
}

TEST(SimDisplay, LoadsExactly1024Bytes) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    Bytes image(1024, 0);
    image[1023] = 0x01;
    writeBytes("screen.bin", image);
    // One byte short and all dark, so that even a partly copied image would differ from the
    // default picture.
    writeBytes("short.bin", Bytes(1023, 0xFF));
    Calculator calc;
    EXPECT_EQ(calc.loadDisplay("short.bin"), -7);
    EXPECT_EQ(calc.display(), Calculator::defaultDisplay());
    ASSERT_EQ(calc.loadDisplay("screen.bin"), 0);
    EXPECT_TRUE(displayPixel(calc.display(), 127, 63));
    EXPECT_FALSE(displayPixel(calc.display(), 0, 0));
    EXPECT_EQ(calc.loadDisplay("none.bin"), -4);
}

TEST(SimPolicy, NamedPolicyWinsOverTheGeneralOne) {
    Calculator calc;
    EXPECT_EQ(calc.policyFor("A"), Policy::Accept);
    calc.setPolicy(Policy::Refuse);
    calc.setPolicyFor("A", Policy::Skip);
    calc.setPolicyFor("BACKUP", Policy::Accept);
    EXPECT_EQ(calc.policyFor("A"), Policy::Skip);
    EXPECT_EQ(calc.policyFor("a"), Policy::Refuse);  // names are exact
    EXPECT_EQ(calc.policyFor("BACKUP"), Policy::Accept);
    // This drops the general policy along with the named ones, so A is back at Accept, where a new
    // calculator starts.
    calc.clearPolicies();
    EXPECT_EQ(calc.policyFor("A"), Policy::Accept);
    Policy p;
    EXPECT_TRUE(parsePolicy("skip", p));
    EXPECT_EQ(p, Policy::Skip);
    EXPECT_FALSE(parsePolicy("Skip", p));
}

TEST(SimFaults, DescriptionsParse) {
    // The last three fields also show what an option left out means: the first match, -1 for a
    // command of any kind, and 0 for a conversation of any number.
    struct Case {
        const char* text;
        FaultKind kind;
        int nth;
        int on;
        int conv;
    };
    // The command words stand for numbers: ack is 86, data 21 and header 6. A number such as 130
    // is taken as it is.
    const Case cases[] = {
        {"silent:12", FaultKind::Silent, 1, -1, 0},
        {"machine-id", FaultKind::MachineId, 1, -1, 0},
        {"command:0x15,on=ack,nth=2", FaultKind::Command, 2, 86, 0},
        {"checksum,on=data", FaultKind::Checksum, 1, 21, 0},
        {"checksum-reply,on=header,conv=3", FaultKind::ChecksumReply, 1, 6, 3},
        {"length:=65535", FaultKind::Length, 1, -1, 0},
        {"pause:120000,on=130", FaultKind::Pause, 1, 130, 0},
        {"announce:-5,nth=2", FaultKind::Announce, 2, -1, 0},
    };
    for (const Case& c : cases) {
        Fault f;
        std::string error;
        ASSERT_TRUE(parseFault(c.text, f, error)) << c.text << ": " << error;
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.nth, c.nth) << c.text;
        EXPECT_EQ(f.onCommand, c.on) << c.text;
        EXPECT_EQ(f.conversation, c.conv) << c.text;
    }
    Fault f;
    std::string error;
    ASSERT_TRUE(parseFault("command:0x15", f, error));
    EXPECT_EQ(f.value, 0x15);
    // A sign makes the number a change to the packet's own length; an equals sign makes it the
    // length itself.
    ASSERT_TRUE(parseFault("length:-3", f, error));
    EXPECT_TRUE(f.lengthRelative);
    EXPECT_EQ(f.lengthDelta, -3);
    ASSERT_TRUE(parseFault("length:=7", f, error));
    EXPECT_FALSE(f.lengthRelative);
    EXPECT_EQ(f.lengthValue, 7);
    ASSERT_TRUE(parseFault("announce:+4", f, error));
    EXPECT_EQ(f.announceDelta, 4);

    // Many of these lie just outside what is taken: an identifier above 255, a length above 65535,
    // an nth or conversation below 1, and a length with neither a sign nor an equals sign.
    for (const char* bad : {"noise", "silent", "silent:-1", "machine-id:256", "checksum:1",
                            "length:0", "length:", "length:=", "length:+", "command,conv=0",
                            "length:=70000", "pause", "command,on=bogus", "command,nth=0",
                            "command,colour=red", "announce", "announce:0", "announce:=3"}) {
        EXPECT_FALSE(parseFault(bad, f, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(SimFaults, PlanFiresAtTheNthMatchingPacketOfItsConversation) {
    // planPacket is told the packet's command, whether it carries data and how much, and, for an
    // answer, the command answered and whether that packet had data. The first fault names no
    // conversation and so applies in both; the other two wait for the second.
    FaultPlan plan;
    Fault wrongAck;
    wrongAck.kind = FaultKind::Command;
    wrongAck.value = 9;
    wrongAck.onCommand = 86;
    wrongAck.nth = 2;
    plan.add(wrongAck);
    Fault late;
    late.kind = FaultKind::Length;
    late.lengthRelative = true;
    late.lengthDelta = -2;
    late.conversation = 2;
    plan.add(late);
    Fault silent;
    silent.kind = FaultKind::Silent;
    silent.atByte = 40;
    silent.conversation = 2;
    plan.add(silent);

    // The calls with 86 are the acks: the first goes out as it is, the second is turned into a 9,
    // and the third is left alone, so a fault fires at its nth match and not from there on. The
    // packet with command 9 does not count as a match.
    plan.beginConversation(1);
    EXPECT_EQ(plan.silentAt(), -1);
    EXPECT_EQ(plan.planPacket(86, false, 0, 6, true).command, -1);
    EXPECT_EQ(plan.planPacket(9, false, 0, -1, false).command, -1);  // not an ack
    EXPECT_FALSE(plan.planPacket(21, true, 10, -1, false).overrideLength);
    EXPECT_EQ(plan.planPacket(86, false, 0, 9, false).command, 9);  // the second ack
    EXPECT_EQ(plan.planPacket(86, false, 0, 21, true).command, -1);

    plan.beginConversation(2);  // counters start again
    EXPECT_EQ(plan.silentAt(), 40);
    // This is ack number one again, so it stays as it is, and the next ack is the one changed. In
    // between, the data packet of 10 bytes gets the length 10 - 2 = 8.
    EXPECT_EQ(plan.planPacket(86, false, 0, 6, true).command, -1);
    PacketFaults p = plan.planPacket(21, true, 10, -1, false);
    EXPECT_TRUE(p.overrideLength);
    EXPECT_EQ(p.length, 8);
    EXPECT_EQ(plan.planPacket(86, false, 0, 21, true).command, 9);

    plan.clear();
    plan.beginConversation(3);
    EXPECT_EQ(plan.planPacket(86, false, 0, 6, true).command, -1);
}

TEST(SimFaults, ChecksumReplyOnlyAnswersPacketsWithData) {
    FaultPlan plan;
    Fault f;
    f.kind = FaultKind::ChecksumReply;
    f.onCommand = 21;
    plan.add(f);
    plan.beginConversation(1);
    // The fault asks for command 21, so the answer to a header passes although that packet carried
    // data. The answer to the 21 is the one replaced.
    EXPECT_FALSE(plan.planPacket(86, false, 0, 6, true).checksumErrorInstead);   // a header
    EXPECT_FALSE(plan.planPacket(86, false, 0, 9, false).checksumErrorInstead);  // a clear to send
    EXPECT_TRUE(plan.planPacket(86, false, 0, 21, true).checksumErrorInstead);
}

TEST(SimScript, ActionsParseInOrder) {
    // The wait line ends in a carriage return and must still give 250. The comment and the blank
    // line give no action.
    const char* text =
        "# a comment\n"
        "\n"
        "policy skip\n"
        "policy-for A refuse\n"
        "serve 2\n"
        "send A,B C\n"
        "send-all\n"
        "send-backup\n"
        "send-screen\n"
        "fault checksum,on=data\n"
        "wait 250\r\n"
        "save out group\n"
        "quit\n";
    std::vector<CalcAction> actions;
    std::string error;
    ASSERT_TRUE(parseScript(text, actions, error)) << error;
    using K = CalcAction::Kind;
    std::vector<K> kinds;
    for (const auto& a : actions) kinds.push_back(a.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::SetPolicy, K::SetPolicyFor, K::Serve, K::SendVariables,
                                     K::SendVariables, K::SendBackup, K::SendScreen, K::AddFault,
                                     K::Wait, K::Save, K::Quit}));
    EXPECT_EQ(actions[0].policy, Policy::Skip);
    EXPECT_EQ(actions[1].names, std::vector<std::string>{"A"});
    EXPECT_EQ(actions[1].policy, Policy::Refuse);
    EXPECT_EQ(actions[2].count, 2);
    EXPECT_EQ(actions[3].names, (std::vector<std::string>{"A", "B", "C"}));
    // send-all has the same kind as send; an empty list of names is what sets it apart.
    EXPECT_TRUE(actions[4].names.empty());
    EXPECT_EQ(actions[7].fault.kind, FaultKind::Checksum);
    EXPECT_EQ(actions[8].count, 250);
    EXPECT_EQ(actions[9].layout, SaveLayout::GroupFile);

    for (const char* bad : {"jump\n", "send\n", "serve 0\n", "wait soon\n", "policy maybe\n",
                            "fault silent\n", "save\n", "save d tarball\n", "quit now\n"}) {
        std::vector<CalcAction> none;
        EXPECT_FALSE(parseScript(bad, none, error)) << bad;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
        EXPECT_TRUE(none.empty());
    }
    std::vector<CalcAction> none;
    // The first line is valid, yet its action is not handed over: a script is taken whole or not
    // at all.
    EXPECT_FALSE(parseScript("policy skip\nbogus\n", none, error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace zq47
