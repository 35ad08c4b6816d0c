// The PC end of a virtual cable file against the file's published layout.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/port/virtual_cable.h"
#include "tests/support/cable_view.h"

namespace korvex::platform {
namespace {

using testing::CableView;
using testing::TempCableFile;

std::vector<uint8_t> freshImage() {
    return TempCableFile::image(3, 3, 0, 0);
}

TEST(VirtualCable, AnEmptyFileBecomesAFreshCable) {
    TempCableFile file;
    auto port = openVirtualCable(file.path());
    ASSERT_TRUE(port);
    EXPECT_EQ(file.read(), freshImage());
    EXPECT_EQ(port->readStatus(), 0x30);
    EXPECT_EQ(port->readData(), 3);
}

TEST(VirtualCable, MissingFileIsCreatedUnlessItsDirectoryIsMissing) {
    TempCableFile scratch;
    const std::string path = scratch.path() + ".new";
    auto port = openVirtualCable(path);
    ASSERT_TRUE(port);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4096);
    unlink(path.c_str());
    EXPECT_FALSE(openVirtualCable("/nonexistent-korvex-dir/cable"));
}

// Only a missing or empty file is made into a cable: any other file that is
// not a whole cable is refused and never written.
TEST(VirtualCable, FileThatIsNotACableIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::string text = "remember the milk\n\n";
    std::vector<uint8_t> foreign = freshImage();
    foreign[7] = '2';  // "ZQCABLE2"
    std::vector<uint8_t> shorter = freshImage();
    shorter.resize(4095);
    std::vector<uint8_t> longer = freshImage();
    longer.resize(5000, 0x42);
    const Case cases[] = {
        {"a text file", std::vector<uint8_t>(text.begin(), text.end())},
        {"100 bytes", std::vector<uint8_t>(100, 0xEE)},
        {"a cable one byte short", shorter},
        {"a cable with bytes after it", longer},
        {"another magic", foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempCableFile file;
        ASSERT_TRUE(file.write(c.bytes));
        EXPECT_FALSE(openVirtualCable(file.path()));
        EXPECT_EQ(file.read(), c.bytes);
    }
}

// Wire k is high when bit k is set in both bytes; wire 0 is status bit 5,
// wire 1 status bit 4, every other bit 0.
TEST(VirtualCable, StatusShowsTheWiresBothEndsLeaveHigh) {
    TempCableFile file;
    auto port = openVirtualCable(file.path());
    ASSERT_TRUE(port);
    CableView view(file.path());
    for (uint8_t own = 0; own < 4; ++own) {
        for (uint8_t peer = 0; peer < 4; ++peer) {
            view.setCalc(3);
            (void)port->readStatus();
            view.setCalc(static_cast<uint8_t>(peer | 0xFC));  // bits above 1 mean nothing
            port->writeData(own);
            const uint8_t high = own & peer & 3;
            const uint8_t expected = ((high & 1) ? 0x20 : 0) | ((high & 2) ? 0x10 : 0);
            EXPECT_EQ(port->readStatus(), expected) << "own " << int(own) << " peer " << int(peer);
        }
    }
}

TEST(VirtualCable, EveryWriteIsCountedLittleEndianAndWraps) {
    TempCableFile file;
    ASSERT_TRUE(file.write(TempCableFile::image(3, 3, 0xFFFFFFFEu, 0)));
    auto port = openVirtualCable(file.path());
    ASSERT_TRUE(port);
    port->writeData(2);
    std::vector<uint8_t> bytes = file.read();
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 16),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    port->writeData(3);
    port->writeData(1);
    bytes = file.read();
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 16),
              (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 20),
              (std::vector<uint8_t>{0, 0, 0, 0}))
        << "the calculator's count is not ours to touch";
}

// The calculator end pulls wire 1, then does the given writes while the PC
// end is not looking; the PC end's next readings must show any release.
TEST(VirtualCable, ReleaseBetweenTwoReadingsIsReported) {
    struct Case {
        const char* what;
        std::vector<uint8_t> writes;
        bool lastWithoutCount;  // the final write's count is still to come
        std::vector<uint8_t> readings;
        uint32_t startCount;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, false, {0x20, 0x20}, 0},
        {"release", {3}, false, {0x30, 0x30}, 0},
        {"release and the same pull", {3, 1}, false, {0x30, 0x20, 0x20}, 0},
        {"release and the other pull", {3, 2}, false, {0x30, 0x10, 0x10}, 0},
        {"release and pull across the count's wrap", {3, 1}, false, {0x30, 0x20}, 0xFFFFFFFEu},
        // The pull's byte is there but its count is not: nothing certain yet,
        // and once the count lands the release shows.
        {"release and a pull still being written", {3, 1}, true, {0x20, 0x20}, 0},
    };
    for (const Case& c : cases) {
        TempCableFile file;
        ASSERT_TRUE(file.write(TempCableFile::image(3, 3, 0, c.startCount)));
        auto port = openVirtualCable(file.path());
        ASSERT_TRUE(port);
        CableView view(file.path());
        view.setCalc(1);
        ASSERT_EQ(port->readStatus(), 0x20) << c.what;
        for (size_t i = 0; i < c.writes.size(); ++i) {
            if (c.lastWithoutCount && i + 1 == c.writes.size()) {
                view.setCalcByteOnly(c.writes[i]);
            } else {
                view.setCalc(c.writes[i]);
            }
        }
        std::vector<uint8_t> seen;
        for (size_t i = 0; i < c.readings.size(); ++i) seen.push_back(port->readStatus());
        EXPECT_EQ(seen, c.readings) << c.what;
        if (c.lastWithoutCount) {
            view.setCalcCount(view.calcCount() + 1);
            EXPECT_EQ(port->readStatus(), 0x30) << c.what << ": the count has landed";
            EXPECT_EQ(port->readStatus(), 0x20) << c.what;
        }
    }
}

TEST(VirtualCable, CloseLetsGo) {
    TempCableFile file;
    auto port = openVirtualCable(file.path());
    ASSERT_TRUE(port);
    port->close();
    port->writeData(0);  // ignored once closed
    EXPECT_EQ(port->readStatus(), 0);
    (void)port->readData();
    port->close();
    EXPECT_EQ(file.read()[8], 3);
}

}  // namespace
}  // namespace korvex::platform
