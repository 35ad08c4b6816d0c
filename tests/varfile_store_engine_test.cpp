// The store engine: the file it writes byte for byte, the names it will not
// write to, and that a store failing at any file call leaves no file behind
// and the file it was to replace as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/link_status.h"
#include "varfile/default_comment.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::varfile {
namespace {

namespace fs = std::filesystem;
namespace status = link::status;
using korvex::testing::appendBytes;
using korvex::testing::Bytes;
using korvex::testing::fileBytes;
using korvex::testing::varEntry;

std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

Bytes threeEntries() {
    Bytes s = varEntry(vartype::kReal, "A", korvex::testing::patternBytes(10, 1));
    appendBytes(s, varEntry(vartype::kString, "S", {}));
    appendBytes(s, varEntry(vartype::kRealList, "LIST1", korvex::testing::patternBytes(12, 7)));
    return s;
}

class StoreEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        faults::dosClearInjectedFailure();
        setCommentClock([] { return CommentDateTime{1994, 3, 15, 14, 7}; });
    }
    void TearDown() override {
        faults::dosClearInjectedFailure();
        resetCommentClock();
    }

    // Both steps of a store.
    static link::LinkStatus store(const std::string& path, bool overwrite, FileKind kind,
                                  const Bytes& data, StoreOpen* opened = nullptr) {
        StoreFile file;
        const StoreOpen o = openStoreFile(path, overwrite, file);
        if (opened) *opened = o;
        if (o != StoreOpen::Opened) return status::kCantOpen;
        return writeStoreFile(file, kind, data.data(), data.size());
    }

    korvex::testing::ScratchDir dir_;
};

TEST_F(StoreEngineTest, WritesTheFileWithItsDefaultComment) {
    const Bytes data = threeEntries();
    ASSERT_EQ(store("RESULTS.47g", false, kind::kGrouped, data), status::kDone);
    EXPECT_EQ(fileBytes("RESULTS.47g"),
              korvex::testing::varFileImage(data, "Grouped file dated 03/15/94, 14:07"));
    EXPECT_EQ(entries(), (std::set<std::string>{"RESULTS.47g"}));
    ASSERT_EQ(readVarFile("RESULTS.47G").status, status::kDone);

    const Bytes backup = korvex::testing::backupEntry({Bytes{1, 2}, Bytes{}, Bytes{3}}, 7);
    ASSERT_EQ(store("BACKUP.47B", false, kind::kBackup, backup), status::kDone);
    EXPECT_EQ(fileBytes("BACKUP.47B"),
              korvex::testing::varFileImage(backup, "Backup file dated 03/15/94, 14:07"));
}

// A print-screen image among variables keeps its 3-byte header, and the
// program reads the file back.
TEST_F(StoreEngineTest, DisplayImageEntryIsStoredAndReadBack) {
    Bytes data = varEntry(vartype::kReal, "A", Bytes(10, 0));
    appendBytes(data, Bytes{3, 0, 0, 4, vartype::kDisplayImage, 0, 4});
    appendBytes(data, korvex::testing::patternBytes(1024, 5));
    ASSERT_EQ(store("IMG.47g", false, kind::kGrouped, data), status::kDone);
    const VarFileBytes file = readVarFile("IMG.47g");
    ASSERT_EQ(file.status, status::kDone);
    EXPECT_EQ(Bytes(file.image() + kDataOffset, file.image() + kDataOffset + data.size()), data);

    // Also as the first entry, whose header goes through the store's copy.
    const Bytes image(data.begin() + 19, data.end());
    ASSERT_EQ(store("IMG2.47g", false, kind::kGrouped, image), status::kDone);
    EXPECT_EQ(readVarFile("IMG2.47g").status, status::kDone);
}

TEST_F(StoreEngineTest, OpeningExistingAndOtherNames) {
    korvex::testing::writeBytes("DATA.47G", {'o', 'l', 'd'});
    korvex::testing::writeBytes("RO.47G", {'o', 'l', 'd'});
    ASSERT_EQ(chmod("RO.47G", 0444), 0);
    ASSERT_EQ(mkfifo("PIPE.47g", 0666), 0);
    struct Case {
        const char* path;
        bool overwrite;
        StoreOpen opened;
    };
    const Case cases[] = {
        {"DATA.47g", false, StoreOpen::Exists},  {"data.47g", true, StoreOpen::Opened},
        {"RO.47g", false, StoreOpen::Exists},    {"RO.47g", true, StoreOpen::Refused},
        {"PIPE.47g", false, StoreOpen::Refused}, {"PIPE.47g", true, StoreOpen::Refused},
        {"NEW.47g", false, StoreOpen::Opened},   {"NODIR/NEW.47g", false, StoreOpen::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        StoreFile file;
        EXPECT_EQ(openStoreFile(c.path, c.overwrite, file), c.opened);
        abandonStoreFile(file);
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G", "RO.47G", "PIPE.47g"}));

    // OVERWRITE keeps the name as it is on disk.
    ASSERT_EQ(store("data.47g", true, kind::kGrouped, threeEntries()), status::kDone);
    EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G", "RO.47G", "PIPE.47g"}));
    EXPECT_EQ(readVarFile("DATA.47G").status, status::kDone);
    EXPECT_EQ(fileBytes("RO.47G"), (Bytes{'o', 'l', 'd'}));
}

TEST_F(StoreEngineTest, EntriesThatMakeNoFileWriteNothing) {
    struct Case {
        const char* what;
        Bytes data;
        link::LinkStatus result;
    };
    // The largest data section a reader accepts leaves the file at 42999 bytes.
    const size_t largest = kFileBufferSize - 1 - kFileOverhead;
    const Case cases[] = {
        {"largest file", varEntry(0, "A", Bytes(largest - 9, 0)), status::kDone},
        {"one byte more", varEntry(0, "A", Bytes(largest - 8, 0)), status::kFileTooLarge},
        {"header longer than the copy", varEntry(0, "A", {1}, 14), status::kInvalidFile},
        {"header as long as the copy", varEntry(0, "A", {1}, 13), status::kDone},
        {"one byte", Bytes{4}, status::kInvalidFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store("X.47g", false, kind::kGrouped, c.data), c.result);
        if (c.result == status::kDone) {
            EXPECT_EQ(readVarFile("X.47g").status, status::kDone);
            fs::remove("X.47g");
        }
        EXPECT_TRUE(entries().empty());
    }
}

// Every file call of an OVERWRITE store failed in turn: a device failure
// gives 5, a full disk 4, a refusal -4; no partial file or temporary stays,
// and the old file is intact.
TEST_F(StoreEngineTest, FailureAtAnyCallKeepsTheOldFile) {
    const Bytes old = korvex::testing::varFileImage(varEntry(0, "OLD", {9}));
    korvex::testing::writeBytes("DATA.47G", old);
    faults::dosResetCallCount();
    ASSERT_EQ(store("DATA.47g", true, kind::kGrouped, threeEntries()), status::kDone);
    const long calls = faults::dosCallCount();
    // Staging, six writes, closing and putting in place.
    EXPECT_EQ(calls, 9);
    struct Failure {
        int err;
        link::LinkStatus afterOpening;  // the result once the file was opened
        bool critical;
    };
    for (const Failure f :
         {Failure{EIO, status::kDiskError, true}, Failure{ENOSPC, status::kDiskFull, false},
          Failure{EACCES, status::kCantOpen, false}}) {
        for (int k = 1; k <= calls; ++k) {
            SCOPED_TRACE(::testing::Message() << "errno " << f.err << " at call " << k);
            korvex::testing::writeBytes("DATA.47G", old);
            platform::criticalError() = {};
            faults::dosInject(faults::DosInjection{f.err, platform::DosOperation::Any, k, -1});
            StoreOpen opened = StoreOpen::Opened;
            const link::LinkStatus result =
                store("DATA.47g", true, kind::kGrouped, threeEntries(), &opened);
            if (k == 1) {
                EXPECT_EQ(opened, f.critical ? StoreOpen::DeviceError : StoreOpen::Refused);
            } else if (f.err == EACCES && k < calls - 1) {
                // A refused write is a write that did not go through.
                EXPECT_EQ(result, status::kDiskFull);
            } else {
                EXPECT_EQ(result, f.afterOpening);
            }
            EXPECT_EQ(platform::criticalError().occurred, f.critical ? 1 : 0);
            EXPECT_EQ(fileBytes("DATA.47G"), old);
            EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G"}));
        }
    }
}

// The disk filling up in the middle of the data section, as a short count.
TEST_F(StoreEngineTest, DiskFullInTheDataSection) {
    korvex::testing::writeBytes("DATA.47G", {'o', 'l', 'd'});
    // The fifth write is the data section behind the first entry's header.
    faults::dosInject(faults::DosInjection{ENOSPC, platform::DosOperation::Write, 5, 7});
    EXPECT_EQ(store("DATA.47g", true, kind::kGrouped, threeEntries()), status::kDiskFull);
    faults::dosInject(faults::DosInjection{ENOSPC, platform::DosOperation::Write, 5, 7});
    EXPECT_EQ(store("NEW.47g", false, kind::kGrouped, threeEntries()), status::kDiskFull);
    EXPECT_EQ(fileBytes("DATA.47G"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G"}));
}

}  // namespace
}  // namespace korvex::varfile
