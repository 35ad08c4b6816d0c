// Reading an import's source file block by block: reading stops where the
// reader wants no more (a syntax error, the shape's limit, a Ctrl-Z), so that
// what follows is never read; what spans two blocks reads as in one.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "import/ascii_import.h"
#include "import/import_source.h"
#include "platform/files/dos_file.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/link_status.h"

namespace korvex::ascii_import {
namespace {

using korvex::testing::Bytes;

constexpr size_t kBlock = 4096;  // what one read of the source asks for

class ImportSourceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    void TearDown() override { faults::dosClearInjectedFailure(); }

    static void writeText(const std::string& name, const std::string& text) {
        ASSERT_TRUE(korvex::testing::writeBytes(name, Bytes(text.begin(), text.end()))) << name;
    }

  private:
    korvex::testing::ScratchDir dir_;
};

// Each text stops in its first block; a failure waits on the second read,
// which must never come.
TEST_F(ImportSourceTest, WhatFollowsTheStopIsNeverRead) {
    std::string numbers;
    for (int i = 0; i < 300; ++i) numbers += "7 ";
    const std::string rest(3 * kBlock, ' ');
    struct Case {
        const char* what;
        std::string text;
        ImportChoice choice;
        link::LinkStatus status;
        int line;
        size_t numbers;
    };
    const Case cases[] = {
        {"a syntax error on line 1",
         "1 A" + rest + "2",
         {ImportShape::List, false},
         link::status::kSyntaxError,
         1,
         1},
        {"the limit of a vector",
         numbers + rest + "A",
         {ImportShape::Vector, false},
         link::status::kDone,
         0,
         255},
        {"a Ctrl-Z",
         "1\r\n2\r\n3\x1a" + rest + "A",
         {ImportShape::List, false},
         link::status::kDone,
         0,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("DATA.TXT", c.text);
        faults::dosInjectFailure(EACCES, platform::DosOperation::Read, 1);
        AsciiImportReader reader(c.choice, "DATA");
        ASSERT_EQ(readImportSource("DATA.TXT", reader), link::status::kDone);
        EXPECT_TRUE(faults::dosInjectionPending()) << "a second block was read";
        faults::dosClearInjectedFailure();
        const ImportResult r = reader.finish();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.numbers, c.numbers);
    }
}

// A text without a stop is read to its end; a number, a CR LF pair and a
// syntax error that straddle the blocks read as if the text were one block.
TEST_F(ImportSourceTest, WhatSpansTwoBlocksReadsAsOneText) {
    std::string manyBlocks;
    while (manyBlocks.size() < 3 * kBlock) manyBlocks += "12345.678 ";
    std::string splitNumber(kBlock - 3, ' ');
    splitNumber += "123456\n";
    std::string splitLineEnd(kBlock - 1, ' ');
    splitLineEnd += "\r\nA";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"numbers over three blocks", manyBlocks},
        {"a number over two blocks", splitNumber},
        {"CR LF over two blocks", splitLineEnd},
        {"a token too long over two blocks",
         std::string(kBlock - 500, ' ') + std::string(1001, '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("DATA.TXT", c.text);
        const ImportChoice list{ImportShape::List, false};
        AsciiImportReader reader(list, "DATA");
        ASSERT_EQ(readImportSource("DATA.TXT", reader), link::status::kDone);
        const ImportResult r = reader.finish();
        const ImportResult whole = parseAsciiImport(reinterpret_cast<const uint8_t*>(c.text.data()),
                                                    c.text.size(), list, "DATA");
        EXPECT_EQ(r.status, whole.status);
        EXPECT_EQ(r.line, whole.line);
        EXPECT_EQ(r.numbers, whole.numbers);
        EXPECT_EQ(r.entry, whole.entry);
    }
    EXPECT_EQ(parseAsciiImport(reinterpret_cast<const uint8_t*>(splitLineEnd.data()),
                               splitLineEnd.size(), {ImportShape::List, false}, "DATA")
                  .line,
              2);
}

}  // namespace
}  // namespace korvex::ascii_import
