/*
 * Checks how Configuration reads the setup record at the tail of a file in the start-up directory,
 * and how it writes the record back when a run ends. A test usually lays down a file dated 2001,
 * calls read(), changes settings_ as a user would, and calls exitRun(); it then compares the file
 * byte for byte, and often its time too. read() has to come first, because write() is judged by
 * what was read. The current directory and the injected faults belong to the whole process, so
 * tests that loop over cases put them and the two objects back themselves.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/config.h"
#include "platform/files/dos_file.h"
#include "state/app_state.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"

namespace korvex::app {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// A SetupRecord: signature, port, printer, path and its zero, then `fill`.
Bytes record(uint8_t port, uint8_t printer, const std::string& path, char fill = 0) {
    // Layout: bytes 0 to 7 are the signature with its zero, 8 the port, 9 the printer, and the
    // path starts at 10. record(2, 1, "/x", '\xAA') puts "/x" and a zero in bytes 10 to 12 and
    // 0xAA in the rest, which shows whether an update leaves the unused tail alone. The path and
    // its zero must fit in the record, as nothing here checks the length.
    Bytes r(kSetupRecordSize, fill);
    std::memcpy(r.data(), "Qwentix", 8);
    r[8] = static_cast<char>(port);
    r[9] = static_cast<char>(printer);
    std::memcpy(r.data() + 10, path.c_str(), path.size() + 1);
    return r;
}

// Replaces what the file held; the stream is closed, and so flushed, at the end of the statement,
// before a caller sets the file's time.
void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// A missing file reads as empty, just like a file of no bytes, so tests that care about the
// difference ask the file system.
Bytes readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Follows symbolic links, so for a link it gives the time of the target. If stat fails the test is
// marked failed and the time is zero.
struct timespec modificationTime(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(name.c_str(), &st), 0);
    return st.st_mtim;
}

// Sets the access time as well. ASSERT returns only from this helper, so the calling test goes on
// after a failure, though it is marked failed.
void setModificationTime(const std::string& name, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
}

// Far from the present, so that a write which does not put the old time back shows up at once.
constexpr time_t kOldTime = 981173045;  // 2001-02-03

// Gives each test a scratch directory as start and data directory, fresh settings and no injected
// fault.
class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        settings_ = AppState{};
        config_ = Configuration{};
        faults::dosClearInjectedFailure();
        start_ = fs::current_path().string();
        settings_.startDir = start_;
        settings_.dataDir = start_;
    }
    // Keeps a fault that a test left behind, for example by a failed ASSERT, from reaching the
    // next test.
    void TearDown() override { faults::dosClearInjectedFailure(); }

    // The file in the start-up directory, written and dated long ago.
    void config(const Bytes& bytes, const std::string& name = kConfigFileName) {
        // The name is joined to start_, so a test can also pass a path below it, such as "start/"
        // and the file name. The time is set after the writing, which would change it.
        writeFile(start_ + "/" + name, bytes);
        setModificationTime(start_ + "/" + name, kOldTime);
    }
    std::string configPath() const { return start_ + "/" + kConfigFileName; }

    // The end of a run: back to the start-up directory, then the write.
    void exitRun() {
        // read() may have moved the process into the stored data directory. If the way back fails,
        // ASSERT returns here and nothing is written.
        ASSERT_EQ(chdir(start_.c_str()), 0);
        config_.write(settings_);
    }

    std::string start_;
    testing::ScratchDir scratch_;
    AppState settings_;
    Configuration config_;
};

TEST_F(ConfigTest, NoFileGivesDefaultsAndNothingIsCreated) {
    config_.read(settings_);
    EXPECT_EQ(settings_.port, 1);
    EXPECT_EQ(settings_.printer, print::kEpson);
    EXPECT_EQ(settings_.dataDir, start_);
    EXPECT_EQ(fs::current_path().string(), start_);

    // Changed settings alone must not create a file: only one that already exists is updated.
    settings_.port = 3;
    settings_.printer = print::kLaserJet;
    exitRun();
    EXPECT_TRUE(fs::is_empty(start_));
}

TEST_F(ConfigTest, ValidRecordSetsPortPrinterAndDataDirectory) {
    fs::create_directory("Data");
    // Bytes in front of the record are allowed: here it starts at offset 12 and fills the rest of
    // the file.
    config(Bytes("header bytes") + record(3, 1, start_ + "/Data"));
    config_.read(settings_);
    EXPECT_EQ(config_.storedPort(), 3);
    EXPECT_EQ(config_.storedPrinter(), print::kLaserJet);
    EXPECT_EQ(config_.storedPath(), start_ + "/Data");
    EXPECT_EQ(settings_.port, 3);
    EXPECT_EQ(settings_.printer, print::kLaserJet);
    EXPECT_EQ(settings_.dataDir, start_ + "/Data");
    // read() also makes the stored directory the current one.
    EXPECT_EQ(fs::current_path().string(), start_ + "/Data");

    // Nothing changed: the file is not touched.
    const Bytes before = readFile(configPath());
    exitRun();
    EXPECT_EQ(readFile(configPath()), before);
    EXPECT_EQ(modificationTime(configPath()).tv_sec, kOldTime);
}

TEST_F(ConfigTest, NameIsFoundWithoutRegardToCase) {
    config(record(2, 1, ""), "korvexp.cf");
    config_.read(settings_);
    EXPECT_EQ(settings_.port, 2);
    EXPECT_EQ(settings_.printer, print::kLaserJet);
}

TEST_F(ConfigTest, FilesTooShortForARecordAreNeverReadOrUpdated) {
    // An empty file; one with signature, port and printer but no path; and one that lacks a single
    // byte of the 10 fixed bytes and the 67 of the path field.
    for (const size_t size : {size_t{0}, size_t{10}, size_t{76}}) {
        SCOPED_TRACE(size);
        // SetUp runs once for the test, not for each case, so every pass starts its own run with
        // new objects.
        config_ = Configuration{};
        settings_ = AppState{};
        settings_.dataDir = start_;
        const Bytes bytes = record(4, 1, start_).substr(0, size);
        config(bytes);
        config_.read(settings_);
        // The file's port byte is 4 and its printer byte 1, so the defaults show that none of it
        // was used.
        EXPECT_EQ(settings_.port, 1);
        EXPECT_EQ(settings_.printer, print::kEpson);
        settings_.port = 2;
        exitRun();
        EXPECT_EQ(readFile(configPath()), bytes);
    }
}

TEST_F(ConfigTest, BadPortAndPrinterBytesGiveDefaultsAndAreKept) {
    struct Case {
        uint8_t port, printer;
        int16_t wantPort;
        print::PrinterKind wantPrinter;
    };
    // Ports 1 to 4 and printers 0 and 1 are valid, and each byte is judged by itself: {4, 2} keeps
    // port 4 and only the printer falls back to its default.
    const Case cases[] = {{0, 1, 1, print::kLaserJet},
                          {5, 0, 1, print::kEpson},
                          {4, 2, 4, print::kEpson},
                          {0xFF, 0xFF, 1, print::kEpson}};
    for (const Case& c : cases) {
        // Puts both bytes in one number: port 5 with printer 0 shows as 5000, port 4 with printer
        // 2 as 4002.
        SCOPED_TRACE(static_cast<int>(c.port) * 1000 + c.printer);
        config_ = Configuration{};
        settings_ = AppState{};
        settings_.dataDir = start_;
        const Bytes bytes = record(c.port, c.printer, start_);
        config(bytes);
        config_.read(settings_);
        EXPECT_EQ(settings_.port, c.wantPort);
        EXPECT_EQ(settings_.printer, c.wantPrinter);
        // The settings now differ from the bytes in the file, but not from what read() made of
        // them, so nothing counts as changed and a port byte of 0 stays 0.
        exitRun();
        EXPECT_EQ(readFile(configPath()), bytes);
    }
}

TEST_F(ConfigTest, MissingStoredDirectoryIsReplacedByTheStartDirectory) {
    const Bytes header = "keep me";
    // The filler 0xAA makes any byte written beyond the new path visible.
    config(header + record(2, 1, start_ + "/gone", '\xAA'));
    config_.read(settings_);
    EXPECT_EQ(settings_.dataDir, start_);
    EXPECT_EQ(fs::current_path().string(), start_);
    EXPECT_EQ(settings_.port, 2);

    exitRun();
    Bytes expected = header + record(2, 1, start_ + "/gone", '\xAA');
    // Only the new path and its zero are written. The zero lands on the '/' of "/gone", so "gone",
    // its old zero and the filler stay behind it.
    std::memcpy(expected.data() + header.size() + 10, start_.c_str(), start_.size() + 1);
    EXPECT_EQ(readFile(configPath()), expected);
    EXPECT_EQ(modificationTime(configPath()).tv_sec, kOldTime);
}

TEST_F(ConfigTest, RelativeStoredPathIsRewrittenAsTheFullPath) {
    fs::create_directory("data");
    config(record(1, 0, "data"));
    config_.read(settings_);
    // A relative path is taken from the start directory and made full, so the stored text differs
    // from the setting and exitRun() rewrites it.
    EXPECT_EQ(settings_.dataDir, start_ + "/data");
    exitRun();
    EXPECT_EQ(readFile(configPath()), record(1, 0, start_ + "/data"));

    // The next run finds the record unchanged and leaves it alone.
    config_ = Configuration{};
    // The data directory is left empty here, so it can only come from the record.
    settings_ = AppState{};
    config_.read(settings_);
    exitRun();
    EXPECT_EQ(readFile(configPath()), record(1, 0, start_ + "/data"));
}

TEST_F(ConfigTest, DriveLetterPathIsAPlainPath) {
    // The backslash and the colon are ordinary characters in a name here, so this is one relative
    // name, not a drive and a directory.
    config(record(1, 0, "c:\\data"));
    config_.read(settings_);  // no such directory here
    EXPECT_EQ(config_.storedPath(), "c:\\data");
    EXPECT_EQ(settings_.dataDir, start_);

    // Only a directory of that very name makes it work.
    config_ = Configuration{};
    fs::create_directory("d:\\DATA");
    config(record(1, 0, "d:\\data"));
    config_.read(settings_);
    // The record says "data" and the disk "DATA": the name is matched without regard to case, and
    // the setting takes the spelling on disk.
    EXPECT_EQ(settings_.dataDir, start_ + "/d:\\DATA");
}

TEST_F(ConfigTest, WrongSignatureMakesTheFileGrowByOneRecord) {
    Bytes old = record(3, 1, "/x");
    // One changed letter in the signature is enough: the port, printer and path behind it are
    // ignored, although they are valid.
    old[0] = 'q';
    config(old);
    config_.read(settings_);
    EXPECT_EQ(settings_.port, 1);
    EXPECT_EQ(config_.storedPath(), "");

    settings_.port = 4;
    exitRun();
    const Bytes now = readFile(configPath());
    // The old bytes may be something else's data, so the new record goes behind them instead of
    // over them.
    ASSERT_EQ(now.size(), old.size() + kSetupRecordSize);
    EXPECT_EQ(now.substr(0, old.size()), old);
    // The new record is built over the bytes that were read.
    Bytes expected = old;
    std::memcpy(expected.data(), "Qwentix", 8);
    expected[8] = 4;
    expected[9] = 0;
    std::memcpy(expected.data() + 10, start_.c_str(), start_.size() + 1);
    EXPECT_EQ(now.substr(old.size()), expected);
    EXPECT_EQ(modificationTime(configPath()).tv_sec, kOldTime);

    // The next start finds it.
    config_ = Configuration{};
    settings_ = AppState{};
    config_.read(settings_);
    EXPECT_EQ(settings_.port, 4);
    EXPECT_EQ(settings_.dataDir, start_);
}

TEST_F(ConfigTest, PortOnlyChangeKeepsSizeAndTimeAndOtherBytes) {
    // The record starts at offset 300, so the port is byte 308, the only one that may change. The
    // filler 0xC3 would show a record rebuilt from a cleared buffer.
    const Bytes header(300, '\x5A');
    const Bytes old = header + record(2, 0, start_, '\xC3');
    config(old);
    const struct timespec before = modificationTime(configPath());
    config_.read(settings_);
    settings_.port = 3;  // as the command line or the setup screen would
    exitRun();

    const Bytes now = readFile(configPath());
    ASSERT_EQ(now.size(), old.size());
    for (size_t i = 0; i < now.size(); ++i) {
        if (i == header.size() + 8) {
            EXPECT_EQ(now[i], 3);
        } else {
            EXPECT_EQ(now[i], old[i]) << "byte " << i;
        }
    }
    const struct timespec after = modificationTime(configPath());
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);
}

TEST_F(ConfigTest, PathFieldWithoutZeroByteIsCutTo66Characters) {
    // A directory with the cut name must exist, or read() would fall back to the start directory
    // and hide the result.
    const std::string name(kSetupPathMax, 'd');
    fs::create_directory(name);
    Bytes r = record(1, 1, "");
    // Fills bytes 10 to 76, the whole path field, leaving no zero to end the text.
    std::memset(r.data() + 10, 'd', 67);
    config(r);
    config_.read(settings_);
    EXPECT_EQ(config_.storedPath(), name);
    EXPECT_EQ(settings_.dataDir, start_ + "/" + name);
}

TEST_F(ConfigTest, LongDataDirectoryKeepsTheStoredPath) {
    const Bytes old = record(1, 0, "/stored/path", '\x11');
    config(old);
    config_.read(settings_);
    // Longer than the 66 characters a record can hold. The directory need not exist, as it is only
    // compared and never entered.
    settings_.dataDir = start_ + "/" + std::string(100, 'x');

    // Only the directory differs, and it cannot be stored: nothing to write.
    exitRun();
    EXPECT_EQ(readFile(configPath()), old);

    // Now there is something to write, and the record goes out with the new printer byte while
    // "/stored/path" stays, not a cut form of the long path.
    settings_.printer = print::kLaserJet;
    exitRun();
    Bytes expected = old;
    expected[9] = 1;
    EXPECT_EQ(readFile(configPath()), expected);
    EXPECT_EQ(modificationTime(configPath()).tv_sec, kOldTime);
}

TEST_F(ConfigTest, LongDataDirectoryInAnAppendedRecordStoresAnEmptyPath) {
    // Long enough for a record but without the signature, so the write appends one and has no
    // stored path to fall back on.
    Bytes old(kSetupRecordSize, 'z');
    config(old);
    config_.read(settings_);
    settings_.dataDir = start_ + "/" + std::string(100, 'x');
    settings_.port = 2;
    exitRun();
    const Bytes added = readFile(configPath()).substr(old.size());
    ASSERT_EQ(added.size(), static_cast<size_t>(kSetupRecordSize));
    // The length is given because the text contains zeros: signature and its zero, port 2, printer
    // 0.
    EXPECT_EQ(added.substr(0, 10), Bytes("Qwentix\0\x02\x00", 10));
    // A zero in the first byte of the path field means an empty path.
    EXPECT_EQ(added[10], '\0');
}

// The record goes back into the directory it was read in, held open since
// start-up, whatever happened to that directory's path and whatever
// directory is current at the end. When that directory is gone, nothing is
// written anywhere.
TEST_F(ConfigTest, TheRecordGoesBackOnlyIntoTheStartDirectoryItself) {
    enum class Then { Moved, Removed, ReplacedAtItsPath };
    struct Case {
        const char* what;
        Then then;
    };
    const Case cases[] = {
        {"moved away", Then::Moved},
        {"removed", Then::Removed},
        {"moved, and another made at its path", Then::ReplacedAtItsPath},
    };
    const std::string startDir = start_ + "/start";
    const std::string movedDir = start_ + "/moved";
    const std::string otherDir = start_ + "/other";
    const Bytes old = Bytes("keep") + record(2, 0, "");
    // Holds port 3 where the start directory's file has 2 and the new setting is 4, so a record
    // read from or written to the wrong file is noticed.
    const Bytes others = Bytes("another directory's file") + record(3, 1, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config_ = Configuration{};
        settings_ = AppState{};
        // The case before left the process in one of the directories that are removed next.
        ASSERT_EQ(chdir(start_.c_str()), 0);
        fs::remove_all(startDir);
        fs::remove_all(movedDir);
        fs::remove_all(otherDir);
        ASSERT_TRUE(fs::create_directory(startDir));
        ASSERT_TRUE(fs::create_directory(otherDir));
        config(old, "start/" + std::string(kConfigFileName));
        config(others, "other/" + std::string(kConfigFileName));

        // read() has to run inside the start directory, since that is the one it holds on to.
        ASSERT_EQ(chdir(startDir.c_str()), 0);
        settings_.startDir = startDir;
        settings_.dataDir = startDir;
        config_.read(settings_);
        ASSERT_EQ(settings_.port, 2);
        settings_.port = 4;

        // Stays empty for Removed, where no file is left to look at.
        std::string leftIn;  // where the start directory's file is now
        switch (c.then) {
            case Then::Moved:
                fs::rename(startDir, movedDir);
                leftIn = movedDir;
                break;
            case Then::Removed:
                fs::remove_all(startDir);
                break;
            case Then::ReplacedAtItsPath:
                fs::rename(startDir, movedDir);
                fs::create_directory(startDir);
                config(others, "start/" + std::string(kConfigFileName));
                leftIn = movedDir;
                break;
        }
        // Going back by the path fails, or finds another directory.
        ASSERT_EQ(chdir(c.then == Then::ReplacedAtItsPath ? startDir.c_str() : otherDir.c_str()),
                  0);
        config_.write(settings_);

        const std::string otherFile = c.then == Then::ReplacedAtItsPath
                                          ? startDir + "/" + kConfigFileName
                                          : otherDir + "/" + kConfigFileName;
        EXPECT_EQ(readFile(otherFile), others);
        EXPECT_EQ(modificationTime(otherFile).tv_sec, kOldTime);
        EXPECT_EQ(readFile(otherDir + "/" + kConfigFileName), others);
        // The write must not bring the removed directory back.
        if (c.then == Then::Removed) {
            EXPECT_FALSE(fs::exists(startDir));
        } else {
            const Bytes now = readFile(leftIn + "/" + kConfigFileName);
            ASSERT_EQ(now.size(), old.size());
            EXPECT_EQ(now.substr(0, 4), "keep");
            // The port is byte 8 of the record, which starts behind the 4 bytes of "keep".
            EXPECT_EQ(now[4 + 8], 4);
            EXPECT_EQ(modificationTime(leftIn + "/" + kConfigFileName).tv_sec, kOldTime);
        }
    }
    ASSERT_EQ(chdir(start_.c_str()), 0);
}

// Only the configuration file itself is updated: a name that leads to
// another file (a symbolic link, a second name of it, a file of another
// user) is left alone, and so is that file, byte for byte and by its time;
// and a device in the file's place is not even opened (the file system
// reports the file as a character device, by its name or once opened).
TEST_F(ConfigTest, ALinkedOrForeignFileIsNeverWritten) {
    enum class Made { Symlink, HardLink, AnotherOwner, DanglingSymlink, Device, SwappedForDevice };
    struct Case {
        const char* what;
        Made made;
    };
    const Case cases[] = {
        {"symbolic link to another file", Made::Symlink},
        {"second name of another file", Made::HardLink},
        {"file of another user", Made::AnotherOwner},
        {"symbolic link to nothing", Made::DanglingSymlink},
        {"character device", Made::Device},
        {"character device once opened", Made::SwappedForDevice},
    };
    const std::string startDir = start_ + "/start";
    const std::string victim = start_ + "/victim";
    const Bytes victimBytes = Bytes("someone's data") + record(2, 0, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // chown to another user needs the superuser, so for others this case is left out with a
        // message and the rest still run.
        if (c.made == Made::AnotherOwner && geteuid() != 0) {
            std::printf("%s: not run, only the superuser can give a file away\n", c.what);
            continue;
        }
        config_ = Configuration{};
        settings_ = AppState{};
        ASSERT_EQ(chdir(start_.c_str()), 0);
        fs::remove_all(startDir);
        // The dangling link needs its target to be absent, and the case before may have made it.
        fs::remove(victim);
        ASSERT_TRUE(fs::create_directory(startDir));
        const std::string name = startDir + "/" + kConfigFileName;
        switch (c.made) {
            case Made::Symlink:
                config(victimBytes, "victim");
                // The target is resolved from the directory that holds the link, so "../victim" is
                // the file in start_.
                ASSERT_EQ(symlink("../victim", name.c_str()), 0);
                break;
            case Made::HardLink:
                config(victimBytes, "victim");
                // Both names are then the same regular file, so looking at the type does not give
                // it away; its link count is 2.
                ASSERT_EQ(::link(victim.c_str(), name.c_str()), 0);
                break;
            case Made::AnotherOwner:
                config(victimBytes, "start/" + std::string(kConfigFileName));
                ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
                // Anyone may write to it by its permissions, so only its owner sets it apart.
                ASSERT_EQ(chmod(name.c_str(), 0666), 0);
                setModificationTime(name, kOldTime);
                break;
            case Made::DanglingSymlink:
                ASSERT_EQ(symlink("../victim", name.c_str()), 0);
                break;
            case Made::Device:
            // An ordinary file on the disk; it becomes a device only through the kind reported
            // just before the write.
            case Made::SwappedForDevice:
                config(victimBytes, "start/" + std::string(kConfigFileName));
                break;
        }
        const bool inPlace = c.made == Made::AnotherOwner || c.made == Made::Device ||
                             c.made == Made::SwappedForDevice;
        // The file that must not change: the configuration file itself, or the one its name leads
        // to.
        const std::string file = inPlace ? name : victim;
        const bool exists = c.made != Made::DanglingSymlink;
        const struct timespec before = exists ? modificationTime(file) : timespec{};

        ASSERT_EQ(chdir(startDir.c_str()), 0);
        settings_.startDir = startDir;
        settings_.dataDir = startDir;
        config_.read(settings_);  // reading through a link is harmless
        // The other kinds are read normally and give port 2; the link to nothing leaves the
        // default.
        EXPECT_EQ(settings_.port, exists ? 2 : 1);
        settings_.port = 4;
        settings_.printer = print::kLaserJet;
        // Set after read(), so that only the write sees a device. Here the name already reports
        // one; in the next case the name looks ordinary and only the opened file does not.
        if (c.made == Made::Device) faults::dosReportKind(S_IFCHR, S_IFCHR);
        if (c.made == Made::SwappedForDevice) faults::dosReportKind(0, S_IFCHR);
        // Forgets the calls made by read(), so that the count covers the write alone.
        faults::dosResetCallCount();
        config_.write(settings_);
        // Asked of this case only: a swap that shows after the opening cannot be noticed without
        // opening.
        if (c.made == Made::Device) {
            EXPECT_EQ(faults::dosCallCount(), 0) << "nothing opened";
        }
        faults::dosClearInjectedFailure();

        // The settings stay for this run only.
        EXPECT_EQ(settings_.port, 4);
        if (exists) {
            EXPECT_EQ(readFile(file), victimBytes);
            const struct timespec after = modificationTime(file);
            EXPECT_EQ(after.tv_sec, before.tv_sec);
            EXPECT_EQ(after.tv_nsec, before.tv_nsec);
        } else {
            // Opening the link for writing with creation allowed would have made this file.
            EXPECT_FALSE(fs::exists(victim));
        }
        struct stat st {};
        // lstat looks at the name itself: a link must still be a link, not replaced by a new
        // regular file.
        ASSERT_EQ(lstat(name.c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.made == Made::Symlink || c.made == Made::DanglingSymlink);
    }
    ASSERT_EQ(chdir(start_.c_str()), 0);
}

TEST_F(ConfigTest, DeviceFailuresWhileReadingLeaveTheDefaults) {
    fs::create_directory("Data");
    // The three steps of reading a record, each made to fail in turn.
    const platform::DosOperation steps[] = {
        platform::DosOperation::Open, platform::DosOperation::Seek, platform::DosOperation::Read};
    for (const auto step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        config_ = Configuration{};
        settings_ = AppState{};
        settings_.dataDir = start_;
        ASSERT_EQ(chdir(start_.c_str()), 0);
        // Valid, and different from the defaults in every field, so any part of it that slipped
        // through would show.
        config(record(3, 1, start_ + "/Data"));
        faults::dosInjectFailure(EIO, step);
        config_.read(settings_);
        EXPECT_EQ(settings_.port, 1);
        EXPECT_EQ(settings_.printer, print::kEpson);
        EXPECT_EQ(settings_.dataDir, start_);
        EXPECT_EQ(fs::current_path().string(), start_);
    }
}

TEST_F(ConfigTest, FailuresWhileWritingLeaveTheFileAsItWas) {
    struct Case {
        platform::DosOperation operation;
        int skip;
        int err;
    };
    // The two Seek rows differ only in how many calls are let through first, and the two Write
    // rows only in the error reported.
    const Case cases[] = {
        {platform::DosOperation::Open, 0, EROFS},   {platform::DosOperation::FileTime, 0, EIO},
        {platform::DosOperation::Seek, 0, EIO},     {platform::DosOperation::Seek, 1, EIO},
        {platform::DosOperation::Read, 0, EIO},     {platform::DosOperation::Write, 0, EROFS},
        {platform::DosOperation::Write, 0, ENOSPC},
    };
    const Bytes old = record(2, 0, start_);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.operation) * 10 + c.skip);
        config_ = Configuration{};
        settings_ = AppState{};
        settings_.dataDir = start_;
        config(old);
        // Read before the fault is set, so that the run starts normally and only the write meets
        // it.
        config_.read(settings_);
        settings_.port = 4;
        faults::dosInjectFailure(c.err, c.operation, c.skip);
        exitRun();
        EXPECT_EQ(readFile(configPath()), old);
        // The time must hold as well: a failed update may not leave the file looking changed.
        EXPECT_EQ(modificationTime(configPath()).tv_sec, kOldTime);
        // Otherwise the fault could still be waiting when the next case reads its file.
        faults::dosClearInjectedFailure();
    }
}

}  // namespace
}  // namespace korvex::app
