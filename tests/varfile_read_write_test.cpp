// Reading, checking and writing whole variable files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "varfile/checksum.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using namespace korvex::varfile;
using korvex::testing::varFileComment;
using Bytes = std::vector<uint8_t>;
namespace status = link::status;

// Low byte first, as the file stores its words. Bits above the sixteenth are dropped, so 65536
// would be written as 0.
void appendWord(Bytes& b, size_t value) {
    b.push_back(static_cast<uint8_t>(value & 0xFF));
    b.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// One VarEntry as the calculator sends it.
Bytes entry(VarType type, const std::string& name, const Bytes& data) {
    Bytes e;
    // The header length leaves out its own two bytes. It counts the data length, the type, the
    // name length and the name. The data length then comes a second time, behind the header. For
    // "A" with 10 data bytes this gives 5, 10, type, 1, 'A', 10 and the data: 19 bytes, or header
    // length + data length + 4.
    appendWord(e, 4 + name.size());
    appendWord(e, data.size());
    e.push_back(type);
    e.push_back(static_cast<uint8_t>(name.size()));
    e.insert(e.end(), name.begin(), name.end());
    appendWord(e, data.size());
    append(e, data);
    return e;
}

// A backup entry: a header of H bytes with the type at its third byte, then
// three parts of a length word and that many bytes.
Bytes backupEntry(const Bytes& partSizes) {
    Bytes e;
    // Nine bytes follow this word: the first part's length, the type and six filler bytes. Unlike
    // an ordinary entry, the other parts have their lengths only in front of their own bytes.
    appendWord(e, 9);
    appendWord(e, partSizes.empty() ? 0 : partSizes[0]);
    e.push_back(vartype::kBackup);
    for (int i = 0; i < 6; ++i) e.push_back(static_cast<uint8_t>(0x40 + i));
    for (uint8_t size : partSizes) {
        appendWord(e, size);
        // The counter is a byte like size, so a part can hold at most 255 bytes, and the loop
        // still ends at that size.
        for (uint8_t i = 0; i < size; ++i) e.push_back(static_cast<uint8_t>(i * 7));
    }
    return e;
}

const Bytes kFive = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};

// Spelled out here rather than taken from fileSignature(), so that a change to the program's own
// signature makes the tests fail.
Bytes signature() {
    Bytes s = {'*', '*', 'Z', 'Q', '4', '7', '*', '*', 26, 12, 0};
    return s;
}

// A whole file around a data section, with its checksum.
Bytes fileImage(const Bytes& data,
                const std::string& comment = "Grouped file dated 03/15/94, 14:07") {
    // The layout is the signature at 0, the comment at 11, the data length at 53, the data at 55
    // and then the checksum, 57 bytes besides the data. Length and sum are computed from whatever
    // data is passed, so a broken entry chain still gets a file that is right in every other
    // respect.
    Bytes f = signature();
    Bytes field(kCommentSize, 0);
    std::memcpy(field.data(), comment.data(), std::min(comment.size(), kCommentSize));
    append(f, field);
    appendWord(f, data.size());
    append(f, data);
    appendWord(f, varFileChecksum(data.data(), data.size()));
    return f;
}

// The entries take 19, 16 and 12 bytes, so the section has 47 and the whole file 104. The string's
// data starts with its own length word, and the list is empty, just a zero count.
Bytes groupOfThree() {
    Bytes data = entry(vartype::kReal, "A", kFive);
    append(data, entry(vartype::kString, "MSG", {3, 0, 'H', 'I', '!'}));
    append(data, entry(vartype::kRealList, "L1", {0, 0}));
    return data;
}

void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class VarFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // An injected failure outlives the test that set it, so it is cleared before and after
        // each test.
        faults::dosClearInjectedFailure();
    }
    void TearDown() override { faults::dosClearInjectedFailure(); }

    // Reads image back as a file; the bytes read are kept in read_.
    link::LinkStatus readImage(const Bytes& image) {
        // The same file is overwritten and read_ replaced on each call, so pointers from
        // read_.image() must be fetched again after it.
        writeFile("TEST.47G", image);
        read_ = readVarFile("TEST.47G");
        return read_.status;
    }

    korvex::testing::ScratchDir dir;
    VarFileBytes read_;
};

TEST_F(VarFileTest, SignatureIsTheElevenFixedBytes) {
    const Bytes expected = signature();
    EXPECT_EQ(std::memcmp(fileSignature(), expected.data(), kSignatureSize), 0);
}

TEST_F(VarFileTest, ReadsAGroupFileIntoTheBufferAndWalksItsEntries) {
    const Bytes image = fileImage(groupOfThree());
    ASSERT_EQ(readImage(image), status::kDone);
    const uint8_t* buffer = read_.image();
    EXPECT_EQ(std::memcmp(buffer, image.data(), image.size()), 0);
    EXPECT_EQ(varFileComment(buffer), "Grouped file dated 03/15/94, 14:07");
    ASSERT_EQ(varFileDataLength(buffer), groupOfThree().size());

    struct Want {
        VarType type;
        std::string name;
        uint16_t dataLength;
    };
    const Want wants[] = {
        {vartype::kReal, "A", 10}, {vartype::kString, "MSG", 5}, {vartype::kRealList, "L1", 2}};
    const uint8_t* p = varFileData(buffer);
    const uint8_t* end = p + varFileDataLength(buffer);
    // The walk goes from 55 to 74, 90 and 102, which must be the end of the section exactly. The
    // data starts at 8 + name length: two words, the type, the name length and the second data
    // length surround the name.
    for (const Want& want : wants) {
        ASSERT_LT(p, end);
        const VarEntry e(p);
        EXPECT_EQ(e.type(), want.type);
        EXPECT_EQ(e.nameText(), want.name);
        EXPECT_EQ(e.headerLength(), 4 + want.name.size());
        EXPECT_EQ(e.dataLength(), want.dataLength);
        EXPECT_EQ(e.size(), e.headerLength() + want.dataLength + 4u);
        EXPECT_EQ(e.data(), p + 8 + want.name.size());
        p = nextVarEntry(p);
    }
    EXPECT_EQ(p, end);
    EXPECT_EQ(std::memcmp(VarEntry(varFileData(buffer)).data(), kFive.data(), 10), 0);
}

// The type of the first entry alone would make this a real number file. It is the extension in the
// name that makes kindOfFile answer grouped.
TEST_F(VarFileTest, GroupFileWithARealFirstIsGrouped) {
    writeFile("data.47g", fileImage(entry(vartype::kReal, "X", kFive)));
    // Names are found without regard to case.
    const VarFileBytes file = readVarFile("DATA.47G");
    ASSERT_EQ(file.status, status::kDone);
    const VarEntry first(varFileData(file.image()));
    EXPECT_EQ(kindOfVarType(first.type()), kind::kReal);
    EXPECT_EQ(kindOfFile("DATA.47G", first.type()), kind::kGrouped);
}

// The middle part is empty and consists of nothing but its length word, which is still a valid
// part.
TEST_F(VarFileTest, ReadsABackupOfHeaderAndThreeParts) {
    EXPECT_EQ(readImage(fileImage(backupEntry({5, 0, 17}))), status::kDone);
    const VarEntry e(varFileData(read_.image()));
    EXPECT_EQ(e.type(), vartype::kBackup);
}

TEST_F(VarFileTest, SizeLimitIsChecked) {
    // One string entry sized so that the file is exactly `total` bytes.
    auto fileOfSize = [](size_t total) {
        // For 42999 bytes this leaves 42931 characters: 57 for the file, 8 for the entry, 1 for
        // the name and 2 for the string's own length word are taken off.
        const size_t data = total - kFileOverhead - 8 - 1 - 2;  // entry overhead, name, length
        Bytes text(data, 'x');
        Bytes stringData;
        appendWord(stringData, data);
        append(stringData, text);
        return fileImage(entry(vartype::kString, "S", stringData));
    };
    const Bytes largest = fileOfSize(42999);
    ASSERT_EQ(largest.size(), 42999u);
    EXPECT_EQ(readImage(largest), status::kDone);

    const Bytes tooLarge = fileOfSize(43000);
    ASSERT_EQ(tooLarge.size(), 43000u);
    EXPECT_EQ(readImage(tooLarge), status::kInvalidFile);
    EXPECT_TRUE(read_.bytes.empty()) << "no bytes of a refused file";

    // The size no longer fits in 16 bits here. A length cut to a word would be 4464 and pass the
    // limit.
    Bytes huge = fileOfSize(42999);
    huge.resize(70000, 0);
    EXPECT_EQ(readImage(huge), status::kInvalidFile);
}

TEST_F(VarFileTest, FileThatCannotBeOpenedIsCantOpen) {
    EXPECT_EQ(readVarFile("NOSUCH.47G").status, status::kCantOpen);
    // A missing file is an ordinary answer and not a device failure, so no critical error may be
    // recorded.
    EXPECT_EQ(platform::criticalError().occurred, 0);
}

TEST_F(VarFileTest, CommentBytesDoNotMatter) {
    // A typed comment fills all 42 bytes without a terminator.
    const std::string typed = "A comment of exactly forty-two characters.";
    ASSERT_EQ(typed.size(), 42u);
    Bytes image = fileImage(groupOfThree(), typed);
    ASSERT_EQ(readImage(image), status::kDone);
    EXPECT_EQ(varFileComment(read_.image()), typed);

    // Neither the checksum nor any check of the text looks at these bytes, and varFileComment
    // returns the full 42 when there is no zero byte to stop at.
    for (size_t i = kCommentOffset; i < kCommentOffset + kCommentSize; ++i) image[i] = 0xFF;
    EXPECT_EQ(readImage(image), status::kDone);
    EXPECT_EQ(varFileComment(read_.image()), std::string(42, '\xFF'));
}

struct BadFile {
    const char* what;
    Bytes image;
};

// Takes its bytes by value, so the good image it is called with can serve for the next case.
Bytes withByte(Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
}

// Length and checksum match the data given, so a refusal of such a file can only come from its
// length being zero or from its entries.
Bytes withData(const Bytes& data) {
    return fileImage(data);
}

std::vector<BadFile> badFiles() {
    const Bytes good = fileImage(groupOfThree());
    std::vector<BadFile> bad;
    // One file for each signature byte, so that a comparison that stops early is noticed. For the
    // letters the flipped bit changes the case: 'Z' becomes 'z', which must not match either.
    for (size_t i = 0; i < kSignatureSize; ++i) {
        bad.push_back({"signature byte", withByte(good, i, static_cast<uint8_t>(good[i] ^ 0x20))});
    }
    Bytes appended = good;
    appended.push_back(0);
    bad.push_back({"one byte behind the checksum", appended});
    Bytes cut = good;
    cut.pop_back();
    bad.push_back({"last checksum byte missing", cut});
    bad.push_back(
        {"checksum off by one", withByte(good, good.size() - 2, good[good.size() - 2] + 1)});
    // Offset 70 is the seventh data byte of "A". The entry chain stays intact, so the checksum
    // alone has to catch this.
    bad.push_back({"data byte changed", withByte(good, 70, good[70] ^ 1)});
    bad.push_back(
        {"N one too large", withByte(good, kDataLengthOffset, good[kDataLengthOffset] + 1)});
    bad.push_back({"N 65535", withByte(withByte(good, 53, 0xFF), 54, 0xFF)});
    bad.push_back({"N zero", withData({})});
    // The fixed part is 57 bytes, so 56 is the longest file that is still too short for it.
    bad.push_back({"shorter than the fixed part", Bytes(good.begin(), good.begin() + 56)});
    bad.push_back({"empty file", {}});

    // Entry chains that do not tile the data section, each with a right
    // length and checksum.
    Bytes tooLong = entry(vartype::kReal, "A", kFive);
    // The first copy of the data length stays at 10, so a check that trusts that copy alone would
    // accept the entry.
    tooLong[6 + 1] = 11;  // second copy of D one past the end
    bad.push_back({"last entry runs past the end", withData(tooLong)});
    Bytes gap = entry(vartype::kReal, "A", kFive);
    gap.push_back(0);
    bad.push_back({"a byte left behind the last entry", withData(gap)});
    Bytes tail = entry(vartype::kReal, "A", kFive);
    append(tail, {6, 0, 0});
    bad.push_back({"a partial header behind the last entry", withData(tail)});
    // The same form as the print-screen image accepted further down, with the type last in the
    // header and no name length. Here the type is a different one, so it must be refused.
    Bytes shortHeader = {3, 0, 10, 0, 0, 10, 0};
    append(shortHeader, kFive);
    bad.push_back(
        {"header length 3 for a variable that is no print-screen image", withData(shortHeader)});
    // The header ends after the data length and has no room for a type.
    bad.push_back({"header length 2", withData({2, 0, 0, 0, 0, 0})});
    // Eight characters are the longest name accepted, as the entry chain test below shows.
    Bytes longName = entry(vartype::kReal, "ABCDEFGHI", kFive);
    bad.push_back({"name of 9 characters", withData(longName)});
    Bytes nameOutside = entry(vartype::kReal, "AB", kFive);
    // The third character would be taken from the second data length, which lies behind the
    // header.
    nameOutside[5] = 3;  // name length beyond the header
    bad.push_back({"name longer than the header", withData(nameOutside)});
    bad.push_back({"only a length word", withData({4, 0})});
    // The first word sends the walk 65535 bytes ahead in a section of 6, so the bounds must be
    // checked before anything behind the header is read.
    bad.push_back({"header length beyond the section", withData({0xFF, 0xFF, 0, 0, 0, 0})});
    // A backup that comes first must have three parts and end the section with the third. Too few,
    // too many, a part cut short and a further entry behind it are tried in turn.
    bad.push_back({"backup with two parts", withData(backupEntry({5, 3}))});
    bad.push_back({"backup with four parts", withData(backupEntry({5, 3, 1, 1}))});
    Bytes backupShort = backupEntry({5, 3, 8});
    backupShort.pop_back();
    bad.push_back({"backup's last part cut", withData(backupShort)});
    Bytes backupTail = backupEntry({5, 3, 8});
    append(backupTail, entry(vartype::kReal, "A", kFive));
    bad.push_back({"variable behind a backup", withData(backupTail)});
    return bad;
}

TEST_F(VarFileTest, RefusesEveryBrokenFileAsInvalid) {
    for (const BadFile& b : badFiles()) {
        EXPECT_EQ(readImage(b.image), status::kInvalidFile) << b.what;
        // The check in memory must refuse the same images without help from the reader. For the
        // empty file it gets size 0, with a pointer that may be null.
        if (b.image.size() < kFileBufferSize) {
            EXPECT_EQ(checkVarFileImage(b.image.data(), b.image.size()), status::kInvalidFile)
                << b.what;
        }
    }
}

TEST_F(VarFileTest, EntryChainAcceptsWhatTheCalculatorSends) {
    const Bytes group = groupOfThree();
    EXPECT_TRUE(checkEntryChain(group.data(), group.size()));
    const Bytes backup = backupEntry({0, 0, 0});
    EXPECT_TRUE(checkEntryChain(backup.data(), backup.size()));
    // A name-less variable and one of eight characters; an empty list.
    Bytes edge = entry(vartype::kReal, "", kFive);
    append(edge, entry(vartype::kRealList, "ABCDEFGH", {0, 0}));
    EXPECT_TRUE(checkEntryChain(edge.data(), edge.size()));
    // A backup elsewhere than first is walked as an ordinary entry.
    Bytes laterBackup = entry(vartype::kReal, "A", kFive);
    // The three-part form applies to the first entry only. Here the same type has an ordinary
    // header with an empty name and one run of data.
    append(laterBackup, entry(vartype::kBackup, "", {1, 2, 3}));
    EXPECT_TRUE(checkEntryChain(laterBackup.data(), laterBackup.size()));
    // A print-screen image's header ends with its type (H = 3): the byte where
    // a name length would be is already its second data length.
    Bytes image = entry(vartype::kReal, "A", kFive);
    // Header length 3 covers the data length 9 and the type, and the second 9 follows at once. The
    // list behind it shows that the walk resumes at the right byte, after 2 + 3 + 2 + 9 = 16.
    append(image, {3, 0, 9, 0, vartype::kDisplayImage, 9, 0});
    append(image, Bytes(9, 0xFF));
    append(image, entry(vartype::kRealList, "L", {0, 0}));
    EXPECT_TRUE(checkEntryChain(image.data(), image.size()));
    EXPECT_EQ(readImage(fileImage(image)), status::kDone);
    // The image is the second entry, 19 bytes into the data. Its name length must come out as 0,
    // not as the 9 stored where a name length would be.
    EXPECT_EQ(VarEntry(read_.image() + kDataOffset + entry(vartype::kReal, "A", kFive).size())
                  .nameLength(),
              0);
}

// ---------------------------------------------------------------------------
// Writing.

class WriteVarFileTest : public VarFileTest {
  protected:
    // The first entry's header copy under a new name, and the rest of the
    // section behind the original header.
    void prepare(const std::string& newName) {
        data = groupOfThree();
        header = {0, 0};  // length word fixed by the writer
        appendWord(header, 10);
        header.push_back(vartype::kReal);
        header.push_back(static_cast<uint8_t>(newName.size()));
        header.insert(header.end(), newName.begin(), newName.end());
        const size_t originalHeader = 2 + 4 + 1;  // "A"
        // The rest starts with the first entry's second data length, because the header copy stops
        // after the name. Of the 47 bytes 40 remain.
        rest.assign(data.begin() + originalHeader, data.end());
        comment.assign(kCommentSize, 0);
        const char text[] = "Grouped file dated 03/15/94, 14:07";
        std::memcpy(comment.data(), text, sizeof text - 1);
    }

    link::LinkStatus write(const std::string& name, long& written) {
        // Cleared first, so that a flag found set afterwards comes from this write.
        platform::criticalError().occurred = 0;
        platform::FileHandle h = platform::dosCreate(name, true);
        // An ASSERT would return without a value, which this function's return type does not
        // allow.
        EXPECT_NE(h, platform::kNoFile);
        const link::LinkStatus result = writeVarFile(
            h, comment.data(), header.data(), header.size(), rest.data(), rest.size(), written);
        platform::dosClose(h);
        return result;
    }

    Bytes data, header, rest, comment;
};

TEST_F(WriteVarFileTest, WritesTheWholeFileByteExact) {
    prepare("RENAMED");
    // A start value no write can produce shows that the count was really set.
    long written = -1;
    ASSERT_EQ(write("OUT.47g", written), status::kDone);

    Bytes expectedData = header;
    // The longer name makes the header 13 bytes, so its length word becomes 11. The section grows
    // from 47 to 53 bytes, and fileImage works out the length and sum over both parts together.
    expectedData[0] = static_cast<uint8_t>(header.size() - 2);
    append(expectedData, rest);
    const Bytes expected = fileImage(expectedData);
    EXPECT_EQ(korvex::testing::fileBytes("OUT.47g"), expected);
    EXPECT_EQ(written, static_cast<long>(expected.size()));
    EXPECT_EQ(header[0], 4 + 7);  // the caller's copy now carries its length

    const VarFileBytes file = readVarFile("OUT.47G");
    ASSERT_EQ(file.status, status::kDone);
    EXPECT_EQ(VarEntry(varFileData(file.image())).nameText(), "RENAMED");
}

TEST_F(WriteVarFileTest, FullDiskStopsTheWritesAndCountsWhatWentOut) {
    prepare("A");
    // The fifth write, the rest of the data section, finds the disk full.
    faults::dosInjectFailure(ENOSPC, platform::DosOperation::Write, 4);
    long written = -1;
    EXPECT_EQ(write("FULL.47g", written), status::kDiskFull);
    EXPECT_EQ(platform::criticalError().occurred, 0);
    // Signature, comment, length word and header make 11 + 42 + 2 + 7 = 62 bytes. The count and
    // the file on disk must agree on that.
    const long beforeRest = static_cast<long>(kSignatureSize + kCommentSize + 2 + header.size());
    EXPECT_EQ(written, beforeRest);
    EXPECT_EQ(static_cast<long>(korvex::testing::fileBytes("FULL.47g").size()), beforeRest);
}

TEST_F(WriteVarFileTest, DeviceFailureIsLeftForTheCaller) {
    prepare("A");
    // One write succeeds and the second, the comment, fails. Unlike a full disk, this leaves the
    // critical error flag set, and the count stays at the 11 signature bytes.
    faults::dosInjectFailure(EIO, platform::DosOperation::Write, 1);
    long written = -1;
    EXPECT_EQ(write("BAD.47g", written), status::kDiskError);
    EXPECT_EQ(platform::criticalError().occurred, 1);
    EXPECT_EQ(written, static_cast<long>(kSignatureSize));
}

TEST_F(WriteVarFileTest, RefusesPartsThatMakeNoFile) {
    prepare("A");
    long written = -1;
    platform::FileHandle h = platform::dosCreate("NONE.47g", true);
    ASSERT_NE(h, platform::kNoFile);
    // A header of one byte cannot hold the length word that the writer has to fill in.
    EXPECT_EQ(writeVarFile(h, comment.data(), header.data(), 1, rest.data(), rest.size(), written),
              status::kInvalidFile);
    // Header and rest together make 65536 bytes, one more than the 16-bit length word can express.
    Bytes big(65536 - header.size(), 0);
    EXPECT_EQ(writeVarFile(h, comment.data(), header.data(), header.size(), big.data(), big.size(),
                           written),
              status::kInvalidFile);
    // Both refusals come before the signature is written, so the file stays empty.
    EXPECT_EQ(written, 0);
    platform::dosClose(h);
    EXPECT_TRUE(korvex::testing::fileBytes("NONE.47g").empty());
}

// ---------------------------------------------------------------------------
// Device failures while reading go through the disk-error dialog.

class ReadVarFileDiskErrorTest : public dialog_test::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        faults::dosClearInjectedFailure();
        writeFile("GOOD.47G", fileImage(groupOfThree()));
    }
    void TearDown() override {
        faults::dosClearInjectedFailure();
        DialogTest::TearDown();
    }

    // Searches one recorded screen for the text, since the place of the dialog is not fixed here.
    // Start columns end at 59, where the 21 characters of the cancel line just reach the right
    // edge. The parameter hides the method of the same name, hence this->wait.
    bool dialogOffered(size_t wait, const char* text) const {
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col + 20 < 80; ++col) {
                if (this->wait(wait).text(col, row, static_cast<int>(std::strlen(text))) == text) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(ReadVarFileDiskErrorTest, RetryAfterAFailedOpenReadsTheFile) {
    // The failure strikes once, so the open repeated after R succeeds.
    faults::dosInjectFailure(ENOMEDIUM, platform::DosOperation::Open);
    script(dialog_test::typed("R"));
    const VarFileBytes file = readVarFile("GOOD.47G");
    EXPECT_EQ(file.status, status::kDone);
    ASSERT_EQ(keysTyped(), 1u);
    EXPECT_TRUE(dialogOffered(0, "Retry the operation."));
    // Checked first, because a refused file has no bytes for the comparison to read.
    ASSERT_GE(file.bytes.size(), kSignatureSize);
    EXPECT_EQ(std::memcmp(file.image(), signature().data(), kSignatureSize), 0);
}

TEST_F(ReadVarFileDiskErrorTest, CancelAfterAFailedOpenIsDiskError) {
    faults::dosInjectFailure(ENOMEDIUM, platform::DosOperation::Open);
    script(dialog_test::typed("\x1b"));
    // The cancelled dialog gives a disk error and not kCantOpen, which stands for a file that is
    // not there.
    EXPECT_EQ(readVarFile("GOOD.47G").status, status::kDiskError);
    EXPECT_EQ(keysTyped(), 1u);
}

TEST_F(ReadVarFileDiskErrorTest, FailuresAfterTheOpenOfferCancelOnly) {
    // Even a failed close spoils the result, although the bytes have been read by then.
    for (platform::DosOperation op : {platform::DosOperation::Length, platform::DosOperation::Read,
                                      platform::DosOperation::Close}) {
        faults::dosInjectFailure(EIO, op);
        // Retry is not offered: R is ignored and Enter cancels.
        script(dialog_test::typed("R\r"));
        EXPECT_EQ(readVarFile("GOOD.47G").status, status::kDiskError) << static_cast<int>(op);
        EXPECT_EQ(keysTyped(), 2u) << static_cast<int>(op);
        EXPECT_FALSE(dialogOffered(0, "Retry the operation.")) << static_cast<int>(op);
        EXPECT_TRUE(dialogOffered(0, "Cancel the operation.")) << static_cast<int>(op);
    }
}

}  // namespace
