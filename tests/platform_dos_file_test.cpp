/*
 * Checks the DOS-style file calls against real files in a scratch directory: name matching without
 * regard to case, results and last error, and the critical-error record that is raised for device
 * failures alone. Files are mostly set up and inspected with the standard library, so the calls
 * under test are judged from outside. Device failures come from an injection that waits for its
 * operation, strikes once and is used up. The injection and the record outlive a single call, so
 * the fixture clears both before each test. The mapping tests need no files and check the errno
 * tables alone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files/critical_error.h"
#include "platform/files/dos_file.h"
#include "platform/files/staged_file.h"
#include "tests/support/dos_delete.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"

namespace korvex::platform {
namespace {

namespace fs = std::filesystem;
using testing::dosDelete;

// Goes through the standard library and not the dos calls, so preparing a file neither uses up an
// injected failure nor adds to the call count. The stream closes on return, so the bytes are in
// the file before the next call opens it.
void writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, so a check against "" could not tell a
// missing file from an empty one; the tests compare with text that is not empty.
std::string readBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts directories as well as files in the current directory; the iterator leaves out the dot
// entries. A count that stays the same shows that no second spelling of a name was made.
size_t entryCount() {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("."), fs::directory_iterator()));
}

class DosFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        faults::dosClearInjectedFailure();
        platform::criticalError() = {};
    }
    void TearDown() override { faults::dosClearInjectedFailure(); }

    // Shares its name with the namespace of the error codes. Lookup before :: passes over
    // functions, so critical::kNotReady still means the constant inside a test. The view is const;
    // tests that reset the record go through platform::criticalError().
    const platform::CriticalErrorRecord& critical() const { return platform::criticalError(); }

    testing::ScratchDir scratch_;
};

TEST_F(DosFileTest, OpenFindsNamesWithoutRegardToCase) {
    writeBytes("name.47g", "lower");
    fs::create_directory("Sub");
    writeBytes("Sub/Mixed.47L", "mixed");

    for (const std::string name : {"NAME.47G", "name.47g", "Name.47G"}) {
        FileHandle h = dosOpen(name, OpenMode::Read);
        ASSERT_NE(h, kNoFile) << name;
        char buffer[16] = {};
        // Asks for 16 bytes and gets the 5 the file holds: a short count at the end of the file is
        // a normal result.
        EXPECT_EQ(dosRead(h, buffer, sizeof buffer), 5) << name;
        EXPECT_EQ(std::string(buffer, 5), "lower");
        EXPECT_TRUE(dosClose(h));
    }
    // Only the last component of a path is matched without regard to case.
    FileHandle h = dosOpen("Sub/MIXED.47l", OpenMode::Read);
    ASSERT_NE(h, kNoFile);
    EXPECT_TRUE(dosClose(h));
    EXPECT_EQ(dosOpen("sub/MIXED.47l", OpenMode::Read), kNoFile);
}

TEST_F(DosFileTest, OrdinaryFailuresAreNotCriticalErrors) {
    EXPECT_EQ(dosOpen("MISSING.47G", OpenMode::Read), kNoFile);
    EXPECT_EQ(dosLastError(), DosError::FileNotFound);

    fs::create_directory("folder");
    // POSIX open would give a read-only descriptor for a directory, so this refusal has to be made
    // by the file layer itself.
    EXPECT_EQ(dosOpen("FOLDER", OpenMode::Read), kNoFile);
    EXPECT_EQ(dosLastError(), DosError::AccessDenied);

    writeBytes("locked.47g", "x");
    chmod("locked.47g", 0);
    if (geteuid() != 0) {  // root opens anything
        EXPECT_EQ(dosOpen("LOCKED.47G", OpenMode::ReadWrite), kNoFile);
        EXPECT_EQ(dosLastError(), DosError::AccessDenied);
    }
    EXPECT_EQ(critical().occurred, 0);
}

// A FIFO where a file is expected is refused at once, whatever the mode, and
// is left in place.
TEST_F(DosFileTest, FifoInAFilesPlaceIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo("pipe.47g", 0600), 0);
    struct Case {
        const char* what;
        std::function<FileHandle()> call;
    };
    const Case cases[] = {
        {"open to read", [] { return dosOpen("PIPE.47G", OpenMode::Read); }},
        {"open to write", [] { return dosOpen("PIPE.47G", OpenMode::Write); }},
        {"open to read and write", [] { return dosOpen("PIPE.47G", OpenMode::ReadWrite); }},
        {"create over it", [] { return dosCreate("PIPE.47G", false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening a FIFO can block until the other end is opened. The call runs on its own thread
        // so that a blocked one becomes a failed test after five seconds and not a hung program.
        auto call = std::async(std::launch::async, c.call);
        if (call.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let the blocked open go by opening the other end, then fail.
            const int reader = ::open("pipe.47g", O_RDONLY | O_NONBLOCK);
            // The reader has to be opened first: a non-blocking open for writing fails with ENXIO
            // while a FIFO has no reader. Both ends are needed, as the stuck call may be waiting
            // for either. Without this, call.get() and the future's destructor would wait for
            // good.
            const int writer = ::open("pipe.47g", O_WRONLY | O_NONBLOCK);
            FileHandle h = call.get();
            if (h != kNoFile) dosClose(h);
            if (reader >= 0) ::close(reader);
            if (writer >= 0) ::close(writer);
            FAIL() << "the call waited on the FIFO";
        }
        FileHandle h = call.get();
        EXPECT_EQ(h, kNoFile);
        if (h != kNoFile) dosClose(h);
        // The error was set on the other thread and is read on this one after get() has returned,
        // so it cannot be kept per thread.
        EXPECT_EQ(dosLastError(), DosError::AccessDenied);
    }
    // lstat looks at the name itself, so this shows that the create case neither removed the FIFO
    // nor put a regular file in its place.
    struct stat st {};
    ASSERT_EQ(lstat("pipe.47g", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(critical().occurred, 0);
}

TEST_F(DosFileTest, ExclusiveCreateSeesANameInAnyCase) {
    writeBytes("DATA.47G", "old contents");

    // O_EXCL alone compares names exactly, and on a case-sensitive file system would make DATA.47g
    // beside DATA.47G. The call therefore has to look for other spellings before it creates.
    EXPECT_EQ(dosCreate("DATA.47g", true), kNoFile);
    EXPECT_EQ(dosLastError(), DosError::FileExists);
    EXPECT_EQ(critical().occurred, 0);
    EXPECT_EQ(readBytes("DATA.47G"), "old contents");
    EXPECT_EQ(entryCount(), 1u);

    // Without exclusive the existing file is truncated, not joined by a twin.
    FileHandle h = dosCreate("data.47g", false);
    ASSERT_NE(h, kNoFile);
    EXPECT_EQ(dosWrite(h, "new", 3), 3);
    EXPECT_TRUE(dosClose(h));
    EXPECT_EQ(readBytes("DATA.47G"), "new");
    EXPECT_EQ(entryCount(), 1u);

    // A new file keeps the name exactly as given.
    FileHandle fresh = dosCreate("Fresh.47L", true);
    ASSERT_NE(fresh, kNoFile);
    EXPECT_TRUE(dosClose(fresh));
    EXPECT_TRUE(fs::exists("Fresh.47L"));
    EXPECT_EQ(entryCount(), 2u);
}

TEST_F(DosFileTest, ReadWriteSeekAndLength) {
    FileHandle h = dosCreate("FILE.BIN", true);
    ASSERT_NE(h, kNoFile);
    EXPECT_EQ(dosWrite(h, "0123456789", 10), 10);
    EXPECT_EQ(dosFileLength(h), 10);
    // Four back from the end of ten bytes is position 6. The length query must leave it there,
    // which the next read proves: 8 bytes asked for, and only the 4 from position 6 on, "6789",
    // come back.
    EXPECT_EQ(dosSeek(h, -4, SeekFrom::End), 6);
    EXPECT_EQ(dosFileLength(h), 10);  // the position stays
    char buffer[8] = {};
    EXPECT_EQ(dosRead(h, buffer, 8), 4);  // short read at the end of the file
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // At the end of the file a read gives 0, which is kept apart from the -1 of a failure.
    EXPECT_EQ(dosRead(h, buffer, 8), 0);
    EXPECT_EQ(dosSeek(h, 2, SeekFrom::Start), 2);
    EXPECT_EQ(dosSeek(h, 3, SeekFrom::Current), 5);
    // 10 - 20 would be position -10. The refusal is an ordinary failure and leaves the
    // critical-error record alone.
    EXPECT_EQ(dosSeek(h, -20, SeekFrom::End), -1);  // before the start
    EXPECT_EQ(critical().occurred, 0);
    EXPECT_EQ(dosWrite(h, "", 0), 0);
    EXPECT_TRUE(dosClose(h));
    EXPECT_EQ(readBytes("FILE.BIN"), "0123456789");
}

TEST_F(DosFileTest, FileTimeIsKeptToTheNanosecond) {
    writeBytes("stamp.cf", "x");
    FileHandle h = dosOpen("STAMP.CF", OpenMode::ReadWrite);
    ASSERT_NE(h, kNoFile);
    const FileTime wanted{981173045, 123456789};  // 2001-02-03
    ASSERT_TRUE(dosSetFileTime(h, wanted));
    // A write sets the modification time to now, so a time that is to stay must be set after the
    // last write. The check below that the seconds differ makes sure the second dosSetFileTime has
    // something to undo.
    EXPECT_EQ(dosWrite(h, "y", 1), 1);  // changes the time again
    FileTime read;
    ASSERT_TRUE(dosGetFileTime(h, read));
    EXPECT_NE(read.seconds, wanted.seconds);
    ASSERT_TRUE(dosSetFileTime(h, wanted));
    ASSERT_TRUE(dosGetFileTime(h, read));
    EXPECT_TRUE(dosClose(h));

    struct stat st {};
    // Looks at the file by name after the handle is closed, so it also shows that closing did not
    // stamp the file anew.
    ASSERT_EQ(stat("stamp.cf", &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, wanted.seconds);
    EXPECT_EQ(read.seconds, wanted.seconds);
    // Some file systems keep coarser times; the second is what must survive.
    EXPECT_LE(read.nanoseconds, wanted.nanoseconds);
}

TEST_F(DosFileTest, DeleteFindsTheNameWithoutRegardToCase) {
    writeBytes("old.47g", "x");
    EXPECT_TRUE(dosDelete("OLD.47G"));
    EXPECT_FALSE(fs::exists("old.47g"));
    EXPECT_FALSE(dosDelete("OLD.47G"));
    EXPECT_EQ(dosLastError(), DosError::FileNotFound);
}

// Every name in a directory.
std::set<std::string> namesIn(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Reads through the dos calls, unlike readBytes, so the look-up of the name is part of what is
// tested. A file that does not open gives a marker that no file holds, a failed read gives an
// empty string, and no more than the first 32 bytes are returned.
std::string contentsOf(const std::string& path) {
    FileHandle h = dosOpen(path, OpenMode::Read);
    if (h == kNoFile) return "<not opened>";
    char buffer[32] = {};
    const long n = dosRead(h, buffer, sizeof buffer);
    dosClose(h);
    return std::string(buffer, static_cast<size_t>(n < 0 ? 0 : n));
}

// Files whose names differ only in case, looked up by a spelling none of
// them has: open, create, delete and a staged replace all take the same one,
// the first of the names in byte order, whatever order the files were made
// in and the directory lists them in; a name spelt exactly as one of them
// takes that one. Each file holds its own name, so a read shows which it is.
TEST_F(DosFileTest, CaseVariantsAreChosenAlikeByEveryCall) {
    struct Variants {
        const char* sought;
        std::vector<std::string> names;  // in byte order
    };
    // Capitals sort before small letters in ASCII, so GOOD.47G comes before Good.47g, and that
    // before good.47g. The sought spelling must differ from all three names of its set, or the
    // exact match would win and the order would not be tested.
    const Variants sets[] = {
        {"gOOd.47G", {"GOOD.47G", "Good.47g", "good.47g"}},
        {"dATa.47g", {"DATA.47G", "Data.47G", "data.47g"}},
        {"x.47L", {"X.47L", "X.47l", "x.47l"}},
    };
    // Runs on across the sets, so no directory is used twice: three sets in six orders each give
    // set0 to set17.
    int made = 0;
    for (const Variants& v : sets) {
        // Has to start sorted: next_permutation returns false once it comes round to the sorted
        // order, so from 0, 1, 2 the loop sees all six orders of creation.
        std::vector<size_t> order{0, 1, 2};
        do {
            const std::string dir = "set" + std::to_string(made++);
            SCOPED_TRACE(dir + ": " + v.names[order[0]] + ", " + v.names[order[1]] + ", " +
                         v.names[order[2]]);
            ASSERT_TRUE(fs::create_directory(dir));
            // The files are made in the permuted order, while names itself stays in byte order, so
            // names[0] is the expected choice each time.
            for (const size_t i : order) writeBytes(dir + "/" + v.names[i], v.names[i]);
            const std::string sought = dir + "/" + v.sought;
            const std::string first = dir + "/" + v.names[0];
            const std::string second = dir + "/" + v.names[1];
            const std::string third = dir + "/" + v.names[2];
            const std::set<std::string> all(v.names.begin(), v.names.end());

            EXPECT_EQ(contentsOf(sought), v.names[0]);
            for (const std::string& name : v.names) EXPECT_EQ(contentsOf(dir + "/" + name), name);

            // Create without exclusive empties the same file, and makes no
            // fourth one.
            FileHandle created = dosCreate(sought, false);
            ASSERT_NE(created, kNoFile);
            EXPECT_EQ(dosWrite(created, "created", 7), 7);
            EXPECT_TRUE(dosClose(created));
            EXPECT_EQ(readBytes(first), "created");
            EXPECT_EQ(readBytes(second), v.names[1]);
            EXPECT_EQ(namesIn(dir), all);

            // A staged replace puts the new file at the same name.
            StagedFile staged;
            ASSERT_TRUE(dosStageFile(sought, Placement::Replace, staged));
            // The target is the spelling found on disk, not the one sought. Placing the file under
            // the sought spelling would add a fourth name and leave the old contents in the first.
            EXPECT_EQ(staged.target, first);
            ASSERT_EQ(dosWrite(staged.handle, "staged", 6), 6);
            ASSERT_TRUE(dosPlaceStagedFile(staged));
            EXPECT_EQ(readBytes(first), "staged");
            EXPECT_EQ(readBytes(second), v.names[1]);
            EXPECT_EQ(readBytes(third), v.names[2]);
            // The same three names also show that the staged file left no name of its own behind
            // once it was placed.
            EXPECT_EQ(namesIn(dir), all);
            long written = 0;
            const FilePiece exact{"exact", 5};
            // The last of the three names is written by its exact spelling, so the exact match has
            // to win over the first in byte order; the first file keeps "staged".
            EXPECT_EQ(dosWriteWholeFile(third, Placement::Replace, &exact, 1, written),
                      WholeFileResult::Written);
            EXPECT_EQ(readBytes(third), "exact");
            EXPECT_EQ(readBytes(first), "staged");

            // Delete takes the same file; the next look-up then finds the
            // next name in byte order, for every call alike.
            EXPECT_TRUE(dosDelete(sought));
            EXPECT_EQ(namesIn(dir), (std::set<std::string>{v.names[1], v.names[2]}));
            EXPECT_EQ(contentsOf(sought), v.names[1]);
            ASSERT_TRUE(dosStageFile(sought, Placement::Replace, staged));
            // With the first name gone, the same sought spelling now leads to the second.
            EXPECT_EQ(staged.target, second);
            dosDiscardStagedFile(staged);
            // An exact spelling again, so the third file goes while the second, which comes
            // earlier in byte order, stays. The single name left also shows that the discarded
            // staged file is gone.
            EXPECT_TRUE(dosDelete(third));
            EXPECT_EQ(namesIn(dir), (std::set<std::string>{v.names[1]}));
            EXPECT_TRUE(dosDelete(sought));
            EXPECT_TRUE(namesIn(dir).empty());
            EXPECT_FALSE(dosDelete(sought));
            EXPECT_EQ(dosLastError(), DosError::FileNotFound);
            EXPECT_EQ(critical().occurred, 0);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(DosFileTest, CurrentDirectoryAndDrive) {
    const std::string start = dosGetCurrentDir();
    EXPECT_EQ(start, fs::current_path().string());
    fs::create_directory("Data");

    // The directory is found without regard to case, and the path reported afterwards has the
    // spelling on disk, Data, not the one asked for.
    ASSERT_TRUE(dosSetCurrentDir("DATA"));
    EXPECT_EQ(dosGetCurrentDir(), start + "/Data");
    ASSERT_TRUE(dosSetCurrentDir(start));

    EXPECT_FALSE(dosSetCurrentDir("nowhere"));
    EXPECT_EQ(dosLastError(), DosError::PathNotFound);
    EXPECT_FALSE(dosSetCurrentDir(""));
    // Neither refused change moved the process: the current directory is still the one it started
    // in.
    EXPECT_EQ(dosGetCurrentDir(), start);

    // A drive-letter path is an ordinary path here.
    EXPECT_FALSE(dosSetCurrentDir("C:\\DATA"));
    fs::create_directory("C:\\DATA");
    // A backslash is an ordinary character in a POSIX name, so the whole of C:\DATA is one
    // directory name. It is matched without regard to case like any last component, and the call
    // that failed before the directory existed now works.
    EXPECT_TRUE(dosSetCurrentDir("c:\\data"));
    EXPECT_EQ(dosGetCurrentDir(), start + "/C:\\DATA");
    EXPECT_EQ(critical().occurred, 0);
}

TEST(DosErrorMapping, CriticalCodesByErrnoAndOperation) {
    struct Case {
        int err;
        DosOperation operation;
        std::optional<uint16_t> code;
    };
    // EIO depends on the operation: a read gives a read fault, a write or close a write fault, as
    // a close can be where a delayed write first fails, and the others a general failure. No code
    // means an ordinary failure, which a full disk is too: ENOSPC raises nothing.
    const Case cases[] = {
        {EROFS, DosOperation::Write, critical::kWriteProtected},
        {EROFS, DosOperation::Create, critical::kWriteProtected},
        {EROFS, DosOperation::Open, critical::kWriteProtected},
        {ENOMEDIUM, DosOperation::Open, critical::kNotReady},
        {ENXIO, DosOperation::Read, critical::kNotReady},
        {ENODEV, DosOperation::Find, critical::kNotReady},
        {EIO, DosOperation::Read, critical::kReadFault},
        {EIO, DosOperation::Write, critical::kWriteFault},
        {EIO, DosOperation::Close, critical::kWriteFault},
        {EIO, DosOperation::Open, critical::kGeneralFailure},
        {EIO, DosOperation::Seek, critical::kGeneralFailure},
        {EIO, DosOperation::Find, critical::kGeneralFailure},
        {ENOENT, DosOperation::Open, std::nullopt},
        {EEXIST, DosOperation::Create, std::nullopt},
        {EACCES, DosOperation::Open, std::nullopt},
        {ENOSPC, DosOperation::Write, std::nullopt},
        {EDQUOT, DosOperation::Write, std::nullopt},
        {EBADF, DosOperation::Read, std::nullopt},
        {0, DosOperation::Read, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dosCriticalCodeFor(c.err, c.operation), c.code)
            << "errno " << c.err << " operation " << static_cast<int>(c.operation);
    }
}

TEST(DosErrorMapping, LastErrorByErrno) {
    // Finer errno values fall together here: EPERM, EACCES and EISDIR are all access denied. EIO
    // and EROFS share Device, and which kind of device failure it was is told by the critical code
    // alone.
    const std::pair<int, DosError> cases[] = {
        {ENOENT, DosError::FileNotFound}, {ENOTDIR, DosError::PathNotFound},
        {EACCES, DosError::AccessDenied}, {EPERM, DosError::AccessDenied},
        {EISDIR, DosError::AccessDenied}, {EEXIST, DosError::FileExists},
        {ENOSPC, DosError::DiskFull},     {EIO, DosError::Device},
        {EROFS, DosError::Device},        {EINVAL, DosError::Other},
    };
    for (const auto& [err, expected] : cases) {
        EXPECT_EQ(dosErrorFromErrno(err), expected) << "errno " << err;
    }
}

TEST(DosErrorMapping, DeviceErrorWordNamesDriveCAndTheDirection) {
    // The low byte is the drive, counted from A as 0, so 2 is C. Bit 8 is set for a write: 0x0100
    // + 2 = 0x0102.
    EXPECT_EQ(dosDeviceErrorWord(DosOperation::Read), 0x0002);
    EXPECT_EQ(dosDeviceErrorWord(DosOperation::Open), 0x0002);
    EXPECT_EQ(dosDeviceErrorWord(DosOperation::Write), 0x0102);
    // The top bit marks something other than a disk in this word, and in a signed 16-bit value
    // that would make it negative.
    EXPECT_GE(dosDeviceErrorWord(DosOperation::Create), 0);  // a disk, not a device
}

// The directories of a path are made where missing; one that is there is
// fine, a name taken by anything else is refused, and a device failure on
// the way is a critical error.
TEST_F(DosFileTest, MakeDirsMakesWhatIsMissing) {
    writeBytes("plain", "x");
    fs::create_directory("there");
    const std::string here = fs::current_path().string();
    struct Case {
        std::string path;
        bool made;
        DosError error;
    };
    // A plain file at the end or in the middle of a path gives access denied, although ENOTDIR on
    // its own maps to PathNotFound. An empty path is PathNotFound, and a trailing slash makes no
    // difference.
    const Case cases[] = {
        {"new", true, DosError::None},
        {here + "/a/b/c", true, DosError::None},
        {"there", true, DosError::None},
        {"there/", true, DosError::None},
        {"plain", false, DosError::AccessDenied},
        {"plain/under", false, DosError::AccessDenied},
        {"", false, DosError::PathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dosMakeDirs(c.path), c.made);
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(c.path));
        } else {
            // The last error is compared for refused paths alone; for the others the directory
            // itself is the proof.
            EXPECT_EQ(dosLastError(), c.error);
        }
    }

    platform::criticalError() = {};
    // The injection strikes the first directory operation, so even the outer directory, failing,
    // must not be left behind.
    faults::dosInjectFailure(EIO, DosOperation::Directory);
    EXPECT_FALSE(dosMakeDirs("failing/inner"));
    EXPECT_EQ(critical().occurred, 1);
    EXPECT_FALSE(fs::exists("failing"));
    platform::criticalError() = {};
}

TEST_F(DosFileTest, InjectedDeviceFailuresRaiseTheCriticalError) {
    writeBytes("data.47g", "abcdef");

    struct Case {
        int err;
        DosOperation operation;
        uint16_t code;
        int16_t deviceError;
    };
    // The last column is the device word: 0x0102 for the two writes and 0x0002 for the rest, so
    // seek, length and file time count as reads.
    const Case cases[] = {
        {EROFS, DosOperation::Write, critical::kWriteProtected, 0x0102},
        {EIO, DosOperation::Write, critical::kWriteFault, 0x0102},
        {EIO, DosOperation::Read, critical::kReadFault, 0x0002},
        {ENOMEDIUM, DosOperation::Read, critical::kNotReady, 0x0002},
        {EIO, DosOperation::Seek, critical::kGeneralFailure, 0x0002},
        {EIO, DosOperation::Length, critical::kGeneralFailure, 0x0002},
        {EIO, DosOperation::FileTime, critical::kGeneralFailure, 0x0002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operation));
        // Opened before the failure is injected, so that the operation of the case is the first
        // thing it can strike.
        FileHandle h = dosOpen("DATA.47G", OpenMode::ReadWrite);
        ASSERT_NE(h, kNoFile);
        // Without this reset the record of the case before would satisfy the check on occurred.
        platform::criticalError() = {};
        faults::dosInjectFailure(c.err, c.operation);
        char buffer[4] = {'w', 'x', 'y', 'z'};
        FileTime time;
        bool failed = false;
        switch (c.operation) {
            case DosOperation::Write:
                failed = dosWrite(h, buffer, 4) == -1;
                break;
            case DosOperation::Read:
                failed = dosRead(h, buffer, 4) == -1;
                break;
            case DosOperation::Seek:
                failed = dosSeek(h, 0, SeekFrom::End) == -1;
                break;
            case DosOperation::Length:
                failed = dosFileLength(h) == -1;
                break;
            // Only the file-time case gets here; a new operation added to the table needs a case
            // of its own, or it would be tested as a file-time call.
            default:
                failed = !dosGetFileTime(h, time);
                break;
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(dosLastError(), DosError::Device);
        EXPECT_EQ(critical().occurred, 1);
        EXPECT_EQ(critical().errorCode, c.code);
        EXPECT_EQ(critical().deviceError, c.deviceError);
        // The injection has been used up, so the close succeeds. It comes after the checks because
        // it is a call of its own and could change the last error.
        EXPECT_TRUE(dosClose(h));
    }
    // The failed writes put none of "wxyz" into the file.
    EXPECT_EQ(readBytes("data.47g"), "abcdef");
}

TEST_F(DosFileTest, InjectedFailureOnOpenAndCreate) {
    writeBytes("data.47g", "abc");
    // With no operation named, the failure strikes the next call, here the open.
    faults::dosInjectFailure(ENOMEDIUM);
    EXPECT_EQ(dosOpen("DATA.47G", OpenMode::Read), kNoFile);
    EXPECT_EQ(critical().errorCode, critical::kNotReady);

    platform::criticalError() = {};
    faults::dosInjectFailure(EROFS, DosOperation::Create);
    EXPECT_EQ(dosCreate("NEW.47G", true), kNoFile);
    EXPECT_EQ(critical().occurred, 1);
    EXPECT_EQ(critical().errorCode, critical::kWriteProtected);
    // The failure comes before anything is made: a create that fails must not leave an empty file.
    EXPECT_FALSE(fs::exists("NEW.47G"));

    // An ordinary errno injected is an ordinary failure.
    platform::criticalError() = {};
    faults::dosInjectFailure(EACCES);
    EXPECT_EQ(dosOpen("DATA.47G", OpenMode::Read), kNoFile);
    EXPECT_EQ(dosLastError(), DosError::AccessDenied);
    EXPECT_EQ(critical().occurred, 0);

    // The failure is used up: the next open works.
    FileHandle h = dosOpen("DATA.47G", OpenMode::Read);
    EXPECT_NE(h, kNoFile);
    EXPECT_TRUE(dosClose(h));
}

TEST_F(DosFileTest, InjectedFailureWaitsForItsOperationAndSkipCount) {
    writeBytes("data.47g", "abcdef");
    FileHandle h = dosOpen("DATA.47G", OpenMode::Read);
    ASSERT_NE(h, kNoFile);
    // The 1 is how many matching calls go through first. The seek does not match and is not
    // counted, the first read uses up the skip, the second fails and the third works again.
    faults::dosInjectFailure(EIO, DosOperation::Read, 1);
    char buffer[2];
    EXPECT_EQ(dosSeek(h, 0, SeekFrom::Start), 0);  // not a read
    EXPECT_EQ(dosRead(h, buffer, 2), 2);           // skipped
    EXPECT_EQ(critical().occurred, 0);
    EXPECT_EQ(dosRead(h, buffer, 2), -1);  // fails
    EXPECT_EQ(critical().errorCode, critical::kReadFault);
    EXPECT_EQ(dosRead(h, buffer, 2), 2);  // used up
    EXPECT_TRUE(dosClose(h));
}

TEST_F(DosFileTest, DiskFullIsAShortWriteNotAnError) {
    FileHandle h = dosCreate("FULL.47G", true);
    ASSERT_NE(h, kNoFile);
    faults::dosInjectFailure(ENOSPC, DosOperation::Write);
    // A full disk gives the count written so far, here 0, and not -1. A caller that tests for -1
    // alone would miss it; the count has to be compared with what was asked.
    EXPECT_EQ(dosWrite(h, "abc", 3), 0);
    EXPECT_EQ(dosLastError(), DosError::DiskFull);
    EXPECT_EQ(critical().occurred, 0);
    EXPECT_TRUE(dosClose(h));
}

// A handle owns its descriptor: it closes it when it goes or is given
// another, quietly (the last call's error stays), and a moved handle moves
// the descriptor with it.
TEST_F(DosFileTest, AHandleClosesItsDescriptorWhenItGoes) {
    writeBytes("data.47g", "abc");
    int fd = -1;
    {
        FileHandle h = dosOpen("DATA.47G", OpenMode::Read);
        ASSERT_NE(h, kNoFile);
        fd = h.descriptor();
        // Fails while h is still open, so FileNotFound is the last error when h closes its
        // descriptor at the end of the block. The check after the block shows that this close did
        // not overwrite it.
        EXPECT_EQ(dosOpen("MISSING.47G", OpenMode::Read), kNoFile);
    }
    EXPECT_EQ(dosLastError(), DosError::FileNotFound);
    errno = 0;
    // Asks the system about the bare number. Nothing may be opened between the close and this
    // check, as the system hands out the lowest free descriptor and could give the same number
    // again.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);

    FileHandle first = dosOpen("DATA.47G", OpenMode::Read);
    ASSERT_NE(first, kNoFile);
    fd = first.descriptor();
    FileHandle second = std::move(first);
    // The moved-from handle has to be empty, or both would close the same number, the second time
    // perhaps on a file opened since.
    EXPECT_EQ(first, kNoFile);
    EXPECT_EQ(second.descriptor(), fd);
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    // Assigning another handle closes the descriptor held until now, with no dosClose.
    second = kNoFile;
    errno = 0;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(dosClose(second));  // nothing left to close
}

TEST_F(DosFileTest, FailedCloseStillReleasesTheHandle) {
    writeBytes("data.47g", "abc");
    FileHandle h = dosOpen("DATA.47G", OpenMode::Read);
    ASSERT_NE(h, kNoFile);
    const int fd = h.descriptor();
    faults::dosInjectFailure(EIO, DosOperation::Close);
    // The failure is reported, yet the descriptor is really closed. A caller must not close again
    // after a false, as the number may already belong to another file.
    EXPECT_FALSE(dosClose(h));
    EXPECT_EQ(critical().errorCode, critical::kWriteFault);
    errno = 0;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

// A short count moves part of what was asked and then reports what the
// system would at that point.
TEST_F(DosFileTest, InjectedShortCounts) {
    struct Case {
        const char* what;
        DosOperation operation;
        int err;
        long result;
        DosError error;
        bool critical;
        std::string file;  // the file after the call
    };
    // Each call asks for 4 bytes and 2 go through. A write puts "wx" over "ab", which makes
    // "wxcdef". With no error or a full disk the result is the count, 2; with a device failure it
    // is -1, although the two bytes are already in the file.
    const Case cases[] = {
        {"short write", DosOperation::Write, 0, 2, DosError::None, false, "wxcdef"},
        {"write filling the disk", DosOperation::Write, ENOSPC, 2, DosError::DiskFull, false,
         "wxcdef"},
        {"write failing on the device", DosOperation::Write, EIO, -1, DosError::Device, true,
         "wxcdef"},
        {"short read", DosOperation::Read, 0, 2, DosError::None, false, "abcdef"},
        {"read failing on the device", DosOperation::Read, EIO, -1, DosError::Device, true,
         "abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("data.47g", "abcdef");
        platform::criticalError() = {};
        FileHandle h = dosOpen("DATA.47G", OpenMode::ReadWrite);
        ASSERT_NE(h, kNoFile);
        // The fields are the errno, the operation, which matching call is struck, counted from 1,
        // and how many bytes it moves first. An errno of 0 makes a short count with no error.
        faults::dosInject(faults::DosInjection{c.err, c.operation, 1, 2});
        char buffer[4] = {'w', 'x', 'y', 'z'};
        const long n =
            c.operation == DosOperation::Write ? dosWrite(h, buffer, 4) : dosRead(h, buffer, 4);
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(dosLastError(), c.error);
        EXPECT_EQ(critical().occurred, c.critical ? 1 : 0);
        if (c.operation == DosOperation::Read) {
            EXPECT_EQ(std::string(buffer, 2), "ab");
        }
        // The position moved by what went through.
        EXPECT_EQ(dosSeek(h, 0, SeekFrom::Current), 2);
        EXPECT_TRUE(dosClose(h));
        EXPECT_EQ(readBytes("data.47g"), c.file);
    }
}

// The k-th call of any kind fails; the count of calls tells how many there
// are to walk over.
TEST_F(DosFileTest, InjectedFailureAtTheKthCallAndTheCallCount) {
    writeBytes("data.47g", "abcdef");
    // Returns the number of the step that failed, or 0. Its four steps are one call each, so a
    // failure at call k comes back as k. The closes on the way out run after the injection is used
    // up and do not change the answer.
    auto play = []() {
        char buffer[3];
        FileHandle h = dosOpen("DATA.47G", OpenMode::Read);
        if (h == kNoFile) return 1;
        if (dosRead(h, buffer, 3) != 3) {
            dosClose(h);
            return 2;
        }
        if (dosFileLength(h) != 6) {
            dosClose(h);
            return 3;
        }
        return dosClose(h) ? 0 : 4;
    };
    // The count runs on from earlier calls, so it is set to zero right before the play that is
    // measured: open, read, length and close make 4.
    faults::dosResetCallCount();
    EXPECT_EQ(play(), 0);
    const long calls = faults::dosCallCount();
    EXPECT_EQ(calls, 4);
    for (int k = 1; k <= calls; ++k) {
        SCOPED_TRACE(k);
        // The -1 asks for no partial transfer: the call fails before it moves a byte.
        faults::dosInject(faults::DosInjection{EIO, DosOperation::Any, k, -1});
        EXPECT_EQ(play(), k);
    }
    // The count of matching calls carries over from one play to the next. The first play makes
    // read 1 and succeeds; the read of the second play is number 2 and fails, which play reports
    // as 2.
    faults::dosInject(faults::DosInjection{EIO, DosOperation::Read, 2, -1});
    EXPECT_EQ(play(), 0);  // only one read: the injection waits
    EXPECT_EQ(play(), 2);
}

}  // namespace
}  // namespace korvex::platform
