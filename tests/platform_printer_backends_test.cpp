// The printer backends: the lp status in its BIOS form, the choice of the
// printer from its target, bytes appended to a file, piped to a command
// started for each job, and drawn as PNG pages.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/printer/printer_device.h"
#include "platform/printer/printer_map.h"
#include "platform/printer/printer_preview.h"
#include "platform/printer/printer_stream.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/var_file_bytes.h"

namespace korvex::platform {
namespace {

using Bytes = std::vector<uint8_t>;

// Sends the bytes as one job and ends it; the status of the first byte not
// taken, or of the end of the job.
uint8_t sendJob(PrinterBackend& printer, const Bytes& bytes, PrinterGiveUp giveUp = nullptr) {
    for (uint8_t b : bytes) {
        const uint8_t status = printer.write(b, giveUp);
        if (status != kPrinterReady) {
            printer.endJob(nullptr);
            return status;
        }
    }
    return printer.endJob(nullptr);
}

TEST(PrinterBackendsTest, LpStatusTakesTheBiosForm) {
    struct Case {
        const char* what;
        int lp;
        uint8_t masked;
    };
    const Case cases[] = {
        {"on line, not busy", 0xD8, 0x10},
        {"busy is ignored", 0x58, 0x10},
        {"paper end with the error line low", 0xF0, 0x38},
        {"off line: not selected, error line low", 0xC0, 0x08},
        {"unused low bits are dropped", 0xDF, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(biosStatusFromLp(c.lp) & 0x39, c.masked);
    }
}

TEST(PrinterBackendsTest, TargetsWithoutADestinationAreNeverReady) {
    for (const char* target : {"", "preview:", "|", "| "}) {
        SCOPED_TRACE(target);
        auto printer = openPrinterTarget(target);
        EXPECT_NE(printer->status() & 0x39, kPrinterReady);
        EXPECT_NE(printer->write('x', nullptr) & kPrinterIoError, 0);
    }
    auto missing = openPrinterTarget("/dev/korvex-no-such-printer");
    EXPECT_NE(missing->status() & 0x39, kPrinterReady) << "a device that is not there";
    EXPECT_NE(missing->write('x', nullptr) & kPrinterIoError, 0);
    EXPECT_FALSE(std::filesystem::exists("/dev/korvex-no-such-printer"));
}

TEST(PrinterBackendsTest, ACharacterDeviceWithoutLpStatusIsReady) {
    auto printer = openPrinterTarget("/dev/null");
    EXPECT_EQ(printer->status(), kPrinterReady);
    EXPECT_EQ(sendJob(*printer, {1, 2, 3}), kPrinterReady);
}

// What a pseudo-terminal's master side gives, read until count bytes have
// come or nothing more comes for five seconds.
Bytes readFromMaster(int master, size_t count) {
    Bytes out;
    uint8_t chunk[4096];
    while (out.size() < count) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0) break;
        const ssize_t n = ::read(master, chunk, std::min(sizeof chunk, count - out.size()));
        if (n <= 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

// A device takes a block in one go, and when it stops taking bytes the wait
// ends with the bytes it took counted: the failure is the first byte behind
// them. (A pseudo-terminal in raw mode is a character device without the lp
// status, whose buffer fills when nobody reads.)
TEST(PrinterBackendsTest, ADeviceTakesABlockAndCountsWhatItTookBeforeAStall) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slavePath = ::ptsname(master);
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);

    auto printer = openPrinterTarget(slavePath);
    Bytes block(3000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    size_t taken = 0;
    EXPECT_EQ(printer->writeBlock(block, nullptr, taken), kPrinterReady);
    EXPECT_EQ(taken, block.size());
    EXPECT_EQ(readFromMaster(master, block.size()), block);

    // Nobody reads: far more than the buffer holds, given up at the first wait.
    const Bytes flood(1 << 20, 'z');
    const uint8_t status = printer->writeBlock(
        flood, [] { return true; }, taken);
    EXPECT_NE(status & kPrinterTimeOut, 0);
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, flood.size());
    EXPECT_EQ(readFromMaster(master, taken), Bytes(taken, 'z'));
    pollfd more{master, POLLIN, 0};
    EXPECT_EQ(::poll(&more, 1, 100), 0) << "more came through than was counted";
    printer->close();
    ::close(slave);
    ::close(master);
}

TEST(PrinterBackendsTest, TheEnvironmentNamesThePrinterInUse) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path() + "/out.prn";
    ASSERT_EQ(setenv(kPrinterVariable, path.c_str(), 1), 0);
    EXPECT_EQ(printerTarget(), path);
    auto printer = openConfiguredPrinter();
    EXPECT_EQ(sendJob(*printer, {'h', 'i'}), kPrinterReady);
    printer->close();
    unsetenv(kPrinterVariable);
    EXPECT_EQ(korvex::testing::fileBytes(path), (Bytes{'h', 'i'}));
}

TEST(PrinterBackendsTest, AFileGetsEveryJobAppended) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path() + "/out.prn";
    auto printer = openPrinterTarget(path);
    EXPECT_EQ(printer->status(), kPrinterReady);
    Bytes big(10000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(sendJob(*printer, {'a', 'b'}), kPrinterReady);
    EXPECT_EQ(sendJob(*printer, big), kPrinterReady);
    Bytes expected = {'a', 'b'};
    expected.insert(expected.end(), big.begin(), big.end());
    EXPECT_EQ(korvex::testing::fileBytes(path), expected);

    auto nowhere = openPrinterTarget(dir.path() + "/no/such/dir/out.prn");
    EXPECT_EQ(nowhere->status(), kPrinterReady);
    EXPECT_NE(nowhere->write('x', nullptr) & kPrinterIoError, 0);
}

TEST(PrinterBackendsTest, ACommandIsStartedForEachJobAndHasItAllAtItsEnd) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    auto printer = openPrinterTarget("|cat >> out.prn; echo done >> jobs");
    EXPECT_EQ(sendJob(*printer, {'o', 'n', 'e'}), kPrinterReady);
    EXPECT_EQ(korvex::testing::fileBytes("jobs").size(), 5u)
        << "the command has ended with the job";
    EXPECT_EQ(sendJob(*printer, Bytes(9000, 't')), kPrinterReady);
    printer->close();
    EXPECT_EQ(korvex::testing::fileBytes("out.prn").size(), 9003u);
    EXPECT_EQ(korvex::testing::fileBytes("jobs").size(), 10u);
}

TEST(PrinterBackendsTest, ACommandThatFailsFailsTheJobAndNotTheProgram) {
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    struct Case {
        const char* what;
        const char* target;
        size_t bytes;
        const char* failure;
    };
    const Case cases[] = {
        {"exits with a status", "|cat > /dev/null; exit 3", 10,
         "printer command exited with status 3"},
        {"exits with status 1", "|cat > /dev/null; exit 1", 10,
         "printer command exited with status 1"},
        {"stops reading", "|exit 0", 200000,
         "printer command stopped reading its input: Broken pipe"},
        // Its exit status says more than the broken pipe.
        {"stops reading and fails", "|exit 3", 200000, "printer command exited with status 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto printer = openPrinterTarget(c.target);
        EXPECT_NE(sendJob(*printer, Bytes(c.bytes, 'x')) & kPrinterIoError, 0);
        EXPECT_EQ(printer->failure(), c.failure);
        EXPECT_EQ(sendJob(*printer, {}), kPrinterReady) << "the next job starts afresh";
        printer->close();
    }
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "SIGPIPE is given back";
}

TEST(PrinterBackendsTest, ACommandThatTakesNothingTimesOutWhenTheWaitIsGivenUp) {
    auto printer = openPrinterTarget("|sleep 1");
    uint8_t status = kPrinterReady;
    size_t sent = 0;
    for (; sent < 1000000 && status == kPrinterReady; ++sent) {
        status = printer->write('x', [] { return true; });
    }
    EXPECT_EQ(status & kPrinterTimeOut, kPrinterTimeOut);
    EXPECT_LT(sent, 1000000u);
    // The job was given up: it ends at once, as a time-out, and the command
    // is stopped.
    EXPECT_NE(printer->endJob(nullptr) & kPrinterTimeOut, 0);
}

TEST(PrinterBackendsTest, APreviewWritesOnePngPageSetAJob) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string pages = dir.path() + "/pages";
    auto printer = openPrinterTarget("preview:" + pages);
    EXPECT_EQ(printer->status(), kPrinterReady);
    // Two single-density columns with every pin: four dots across, eight down.
    const Bytes job = {0x1B, 'K', 0x02, 0x00, 0xFF, 0xFF, 0x0D, 0x0A};
    EXPECT_EQ(sendJob(*printer, {0x0D, 0x0A}), kPrinterReady);
    EXPECT_FALSE(std::filesystem::exists(pages)) << "nothing printed, no page";
    EXPECT_EQ(sendJob(*printer, job), kPrinterReady);
    EXPECT_EQ(sendJob(*printer, job), kPrinterReady);
    EXPECT_TRUE(std::filesystem::exists(pages + "/print-0001-01.png"));
    ASSERT_TRUE(std::filesystem::exists(pages + "/print-0002-01.png"));
    EXPECT_FALSE(std::filesystem::exists(pages + "/print-0001-02.png"));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (pages + "/print-0002-01.png").c_str()), 0);
    // The whole sheet at 150 pixels an inch; the dots are 1/30 by 1/9 inch
    // (pixels 37 to 41 across, 25 to 40 down), inside the margins.
    constexpr size_t kWidth = 1275;
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, 1650u);
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr), 0);
    EXPECT_EQ(grey[37 + 25 * kWidth], 0) << "dark";
    EXPECT_EQ(grey[41 + 40 * kWidth], 0) << "dark";
    EXPECT_EQ(grey[0], 255) << "light";
    EXPECT_EQ(grey[36 + 25 * kWidth], 255) << "light";
    EXPECT_EQ(grey[37 + 24 * kWidth], 255) << "light";
    EXPECT_EQ(grey[42 + 25 * kWidth], 255) << "light";
    EXPECT_EQ(grey[37 + 41 * kWidth], 255) << "light";
}

// Every way the bytes of a job can fail to arrive fails the job, at its end
// at the latest, and says why.
TEST(PrinterBackendsTest, OutputThatNeverArrivesFailsTheJobAndSaysWhy) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::ofstream(dir.path() + "/plain") << "a file, not a directory";
    struct Case {
        const char* what;
        std::string target;
        size_t bytes;
        const char* why;
    };
    const Case cases[] = {
        {"a command that exits with a status", "|cat > /dev/null; exit 3", 1484,
         "printer command exited with status 3"},
        {"a command that is not there", "|/nonexistent/cmd", 1484,
         "printer command exited with status 127"},
        {"a command that reads only the start", "|head -c 10 >/dev/null", 1484,
         "printer command ended without reading 1474 bytes of its input"},
        {"a command that stops reading a large job", "|head -c 10 >/dev/null", 300000,
         "printer command stopped reading its input: Broken pipe"},
        {"a command ended by a signal", "|kill -TERM $$", 10,
         "printer command was ended by signal 15"},
        {"a preview that cannot make its directory", "preview:" + dir.path() + "/plain/pages", 1000,
         "plain/pages: Not a directory"},
    };
    // One page of dots, so that the preview has something to write.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto printer = openPrinterTarget(c.target);
        Bytes job(c.bytes, 'x');
        job[0] = 0x1B;
        job[1] = 'K';
        job[2] = 0x01;
        job[3] = 0x00;
        job[4] = 0xFF;
        EXPECT_NE(sendJob(*printer, job) & kPrinterIoError, 0);
        EXPECT_NE(printer->failure().find(c.why), std::string::npos) << printer->failure();
        EXPECT_EQ(sendJob(*printer, {}), kPrinterReady) << "the next job starts afresh";
        printer->close();
    }
}

// A file printer cut short by the file-size limit or a full disk fails at the
// end of the job, and the program is not ended by SIGXFSZ.
TEST(PrinterBackendsTest, AFileCutShortFailsTheJob) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path() + "/out.prn";
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto printer = openPrinterTarget(path);
    const uint8_t status = sendJob(*printer, Bytes(1484, 'x'));
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_NE(status & kPrinterIoError, 0);
    EXPECT_EQ(printer->failure(), path + ": File too large");
    EXPECT_EQ(korvex::testing::fileBytes(path).size(), 1024u);

    // A full disk, where a small file system can be had.
    const std::string mount = dir.path() + "/small";
    ASSERT_EQ(::mkdir(mount.c_str(), 0755), 0);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "no file system of our own to fill";
    {
        std::ofstream filler(mount + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 8 && filler; ++i) filler << block;
    }
    auto full = openPrinterTarget(mount + "/out.prn");
    EXPECT_NE(sendJob(*full, Bytes(1484, 'x')) & kPrinterIoError, 0);
    EXPECT_EQ(full->failure(), mount + "/out.prn: No space left on device");
    full->close();
    ::umount(mount.c_str());
}

std::atomic<int> g_giveUpCalls{0};
// Gives up once it has been asked 20 times (some 200 ms of waiting).
bool giveUpSoon() {
    return ++g_giveUpCalls > 20;
}

// A process of the group is still running (a killed one that waits as a
// zombie for its status to be taken does not count).
bool groupRunning(pid_t group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        long parent = 0, processGroup = 0;
        fields >> state >> parent >> processGroup;
        if (processGroup == group && state != 'Z') return true;
    }
    return false;
}

// A signal is delivered after kill(2) returns, and a process of the group
// that is not the command's own child (the shell's child) is taken by
// another parent: the group is gone once every one of them has ended, which
// is waited for, for at most ten seconds.
bool groupGone(pid_t group) {
    for (int i = 0; i < 1000; ++i) {
        if (!groupRunning(group)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A command that never ends is waited for only until the wait is given up;
// then its whole process group is stopped, with SIGKILL when SIGTERM does not
// do it.
TEST(PrinterBackendsTest, ACommandThatNeverEndsIsStoppedWhenTheWaitIsGivenUp) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    struct Case {
        const char* what;
        const char* target;
        size_t bytes;
    };
    const Case cases[] = {
        {"waiting for its end", "|echo $$ > group; cat > /dev/null; exec sleep 1000", 100},
        {"deaf to SIGTERM", "|trap '' TERM; echo $$ > group; cat > /dev/null; sleep 1000", 100},
        {"taking no input", "|echo $$ > group; exec sleep 1000", 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("group");
        auto printer = openPrinterTarget(c.target);
        g_giveUpCalls = 0;
        uint8_t status = kPrinterReady;
        for (size_t i = 0; i < c.bytes && status == kPrinterReady; ++i)
            status = printer->write('x', &giveUpSoon);
        while (!std::filesystem::exists("group") || korvex::testing::fileBytes("group").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Bytes written = korvex::testing::fileBytes("group");
        const pid_t group = std::stoi(std::string(written.begin(), written.end()));
        g_giveUpCalls = 0;
        EXPECT_NE(printer->endJob(&giveUpSoon) & kPrinterTimeOut, 0);
        EXPECT_TRUE(groupGone(group)) << "the command's process group is stopped";
        EXPECT_EQ(sendJob(*printer, {}), kPrinterReady) << "the next job starts afresh";
    }
}

// A FIFO nobody reads is a printer that is not ready, found without waiting;
// with a reader it takes the job.
TEST(PrinterBackendsTest, AFifoWithoutAReaderIsNotReady) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto printer = openPrinterTarget(path);
    EXPECT_NE(printer->status(), kPrinterReady);
    EXPECT_NE(printer->write('x', nullptr) & kPrinterIoError, 0);
    EXPECT_EQ(printer->failure(), path + ": printer FIFO has no reader");
    printer->endJob(nullptr);

    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(printer->status(), kPrinterReady);
    EXPECT_EQ(sendJob(*printer, {'o', 'k'}), kPrinterReady);
    char got[4] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 2);
    EXPECT_EQ(std::string(got, 2), "ok");
    ::close(reader);
}

// LASERJET pages of one dot each, a form feed behind each.
Bytes laserJetPages(size_t pages) {
    Bytes bytes = {0x1B, 'E'};
    for (size_t i = 0; i < pages; ++i) {
        const Bytes page = {0x1B, '*', 'r',  '0',  'A', 0x1B, '*', 'b',
                            '1',  'W', 0x80, 0x1B, '*', 'r',  'B', 0x0C};
        bytes.insert(bytes.end(), page.begin(), page.end());
    }
    return bytes;
}

// A preview writes each page as soon as it is finished, and a job of more
// pages than any limit gets all of them.
TEST(PrinterBackendsTest, APreviewWritesEveryPageAsItIsFinished) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string pages = dir.path() + "/pages";
    auto printer = openPrinterTarget("preview:" + pages);
    const Bytes job = laserJetPages(kMaxPrintedPages + 101);
    const size_t firstPage = laserJetPages(1).size();
    for (size_t i = 0; i < job.size(); ++i) {
        ASSERT_EQ(printer->write(job[i], nullptr), kPrinterReady) << i;
        if (i == 2 * firstPage) {
            EXPECT_EQ(printer->deliver(nullptr), kPrinterReady);
            EXPECT_TRUE(std::filesystem::exists(pages + "/print-0001-01.png"))
                << "a finished page is written before the job ends";
        }
    }
    EXPECT_EQ(printer->endJob(nullptr), kPrinterReady);
    EXPECT_TRUE(std::filesystem::exists(pages + "/print-0001-601.png"));
    EXPECT_FALSE(std::filesystem::exists(pages + "/print-0001-602.png"));
}

// Fed in pieces of any size, the reader finds the pages reading the bytes
// whole finds, one at a time.
TEST(PrinterBackendsTest, ReadingInPiecesGivesThePagesOfReadingWhole) {
    Bytes stream = laserJetPages(3);
    // An EPSON-looking run and a raster row split at every byte.
    for (uint8_t b : Bytes{0x1B, '*', 'b', '2', 'w', 0xF0, 0x0F, '5', 'W', 1, 2, 3, 4, 5, 0x0A})
        stream.push_back(b);
    const PrintedStream whole = interpretPrinterStream(stream.data(), stream.size());
    ASSERT_EQ(whole.pages.size(), 4u);
    for (size_t piece : {1u, 2u, 3u, 7u, 1000u}) {
        SCOPED_TRACE(piece);
        std::vector<Bytes> got;
        PrinterStreamReader reader([&](const PrintedPage& page, size_t number) {
            EXPECT_EQ(number, got.size() + 1);
            got.push_back(page.rows);
        });
        for (size_t at = 0; at < stream.size(); at += piece)
            reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
        reader.finish();
        ASSERT_EQ(got.size(), whole.pages.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], whole.pages[i].rows) << i;
    }
}

}  // namespace
}  // namespace korvex::platform
