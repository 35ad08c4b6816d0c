// The printer backends: the lp status in its BIOS form, the choice of the
// printer from its target, bytes appended to a file, piped to a command
// started for each job, and drawn as PNG pages.

#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/printer_device.h"
#include "platform/printer_map.h"
#include "tests/support/scratch_dir.h"

namespace korvex::platform {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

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

TEST(PrinterBackendsTest, TheEnvironmentNamesThePrinterInUse) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.path() + "/out.prn";
    ASSERT_EQ(setenv(kPrinterVariable, path.c_str(), 1), 0);
    EXPECT_EQ(printerTarget(), path);
    installPrinter(nullptr);
    EXPECT_EQ(sendJob(printer(), {'h', 'i'}), kPrinterReady);
    closePrinter();
    unsetenv(kPrinterVariable);
    EXPECT_EQ(readFile(path), (Bytes{'h', 'i'}));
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
    EXPECT_EQ(readFile(path), expected);

    auto nowhere = openPrinterTarget(dir.path() + "/no/such/dir/out.prn");
    EXPECT_EQ(nowhere->status(), kPrinterReady);
    EXPECT_NE(nowhere->write('x', nullptr) & kPrinterIoError, 0);
}

TEST(PrinterBackendsTest, ACommandIsStartedForEachJobAndHasItAllAtItsEnd) {
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    auto printer = openPrinterTarget("|cat >> out.prn; echo done >> jobs");
    EXPECT_EQ(sendJob(*printer, {'o', 'n', 'e'}), kPrinterReady);
    EXPECT_EQ(readFile("jobs").size(), 5u) << "the command has ended with the job";
    EXPECT_EQ(sendJob(*printer, Bytes(9000, 't')), kPrinterReady);
    printer->close();
    EXPECT_EQ(readFile("out.prn").size(), 9003u);
    EXPECT_EQ(readFile("jobs").size(), 10u);
}

TEST(PrinterBackendsTest, ACommandThatFailsFailsTheJobAndNotTheProgram) {
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    struct Case {
        const char* what;
        const char* target;
        size_t bytes;
    };
    const Case cases[] = {
        {"exits with a status", "|cat > /dev/null; exit 3", 10},
        {"stops reading", "|exit 0", 200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto printer = openPrinterTarget(c.target);
        EXPECT_NE(sendJob(*printer, Bytes(c.bytes, 'x')) & kPrinterIoError, 0);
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
    EXPECT_EQ(image.width, 1020u);
    EXPECT_EQ(image.height, 792u);
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr), 0);
    EXPECT_EQ(grey[0], 0) << "dark";
    EXPECT_EQ(grey[3 + 7 * 1020], 0) << "dark";
    EXPECT_EQ(grey[4], 255) << "light";
    EXPECT_EQ(grey[8 * 1020], 255) << "light";
}

}  // namespace
}  // namespace korvex::platform
