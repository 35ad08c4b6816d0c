// The TIFF file of a display picture: the fixed header and the framed strip
// byte for byte, and the file read back by libtiff's own tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/tiff_writer.h"
#include "link/screen_image.h"
#include "support/external_tool.h"
#include "support/scratch_dir.h"

namespace korvex::display_export {
namespace {

using Bytes = std::vector<uint8_t>;

// The 186 bytes before the strip, written out from the file layout.
Bytes expectedHeader() {
    // Little-endian mark, 42, the directory at offset 8, then its count of 13 entries. At 12 bytes
    // each they end at 10 + 156 = 166; the count must change with any entry added or removed.
    Bytes h = {'I', 'I', 42, 0, 8, 0, 0, 0, 13, 0};
    // Appends a 12-byte directory entry with a count of 1. The value is stored low byte first, so
    // a 16-bit value sits in the first two of its four bytes, where TIFF wants it.
    auto entry = [&h](uint16_t tag, uint16_t type, uint32_t value) {
        const Bytes e = {static_cast<uint8_t>(tag & 0xFF),
                         static_cast<uint8_t>(tag >> 8),
                         static_cast<uint8_t>(type),
                         0,
                         1,
                         0,
                         0,
                         0,
                         static_cast<uint8_t>(value & 0xFF),
                         static_cast<uint8_t>((value >> 8) & 0xFF),
                         static_cast<uint8_t>((value >> 16) & 0xFF),
                         static_cast<uint8_t>(value >> 24)};
        h.insert(h.end(), e.begin(), e.end());
    };
    // TIFF wants the tags in ascending order. The strip size 1296 is 72 rows of 144 / 8 = 18
    // bytes, and the strip offset 186 is the length of this header.
    entry(255, 3, 1);
    entry(256, 3, 144);
    entry(257, 3, 72);
    entry(258, 3, 1);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(263, 3, 1);
    entry(273, 4, 186);
    entry(277, 3, 1);
    entry(279, 3, 1296);
    entry(282, 5, 170);
    entry(283, 5, 178);
    entry(284, 3, 1);
    // Four zero bytes say that no other directory follows. Behind them, at 170 and 178, stand the
    // fractions 55/1 and 46/1 to which the two type 5 entries point.
    const Bytes tail = {0, 0, 0, 0, 55, 0, 0, 0, 1, 0, 0, 0, 46, 0, 0, 0, 1, 0, 0, 0};
    h.insert(h.end(), tail.begin(), tail.end());
    return h;
}

void appendRow(Bytes& out, uint8_t left, uint8_t middle, uint8_t right) {
    out.push_back(left);
    out.insert(out.end(), 16, middle);
    out.push_back(right);
}

// The whole file of a blank display.
Bytes expectedBlankFile() {
    Bytes f = expectedHeader();
    appendRow(f, 0xFF, 0xFF, 0xFF);
    appendRow(f, 0xFF, 0xFF, 0xFF);
    // A 1 bit is white here. 0xFC leaves x 6 and 7 black and 0x7F x 136, so with sixteen zero
    // bytes between them the line runs from x 6 to 136. In the rows below, 0xFD and 0x7F leave
    // just the side lines at x 6 and 136.
    appendRow(f, 0xFC, 0x00, 0x7F);
    for (int row = 3; row <= 67; ++row) appendRow(f, 0xFD, 0xFF, 0x7F);
    appendRow(f, 0xFC, 0x00, 0x7F);
    for (int row = 69; row <= 71; ++row) appendRow(f, 0xFF, 0xFF, 0xFF);
    return f;
}

Bytes bytesOf(const TiffFile& file) {
    return Bytes(file.begin(), file.end());
}

TEST(TiffWriter, BlankDisplayGivesTheFramedWhiteFile) {
    const Bytes expected = expectedBlankFile();
    // 186 + 72 * 18 = 1482: the hand-built file is checked itself before it serves as the measure.
    ASSERT_EQ(expected.size(), 1482u);
    ASSERT_EQ(expectedHeader().size(), 186u);
    link::ScreenImage blank{};
    EXPECT_EQ(bytesOf(buildTiff(blank)), expected);
}

// Each picture byte lands inverted in its own place of the strip: byte 18
// of strip row 4 + y holds picture byte 16 y + i at 1 + i.
TEST(TiffWriter, PictureBytesLandInvertedAtTheirPlace) {
    struct Case {
        const char* what;
        size_t offset;  // in the picture
        uint8_t value;
        size_t fileOffset;
        uint8_t fileValue;
    };
    const Case cases[] = {
        {"top left pixel, x 8 y 4 of the file", 0, 0x80, 186 + 4 * 18 + 1, 0x7F},
        {"bottom right pixel, x 135 y 67", 1023, 0x01, 186 + 67 * 18 + 16, 0xFE},
        {"a byte in the middle", 16 * 30 + 7, 0xA5, 186 + 34 * 18 + 8, 0x5A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link::ScreenImage picture{};
        picture[c.offset] = c.value;
        // Starts from the blank file and changes one byte, so the comparison also fails when any
        // other byte moves.
        Bytes expected = expectedBlankFile();
        expected[c.fileOffset] = c.fileValue;
        EXPECT_EQ(bytesOf(buildTiff(picture)), expected);
    }
}

// The RGBA pixels that libtiff makes of a file (tiff2rgba, then the decoded
// strips printed by tiffinfo -d), 4 bytes per pixel, top row first.
bool decodeWithLibtiff(const TiffFile& file, std::string& info, Bytes& rgba) {
    {
        // The block closes the stream before the tools open the file; bytes still in its buffer
        // would be missing from what they read.
        std::ofstream out("IMAGE.TIF", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
        if (!out) return false;
    }
    if (!korvex::testing::runTool("tiffinfo IMAGE.TIF 2>&1", info)) return false;
    std::string ignored;
    if (!korvex::testing::runTool("tiff2rgba -c none IMAGE.TIF RGBA.TIF 2>&1", ignored))
        return false;
    std::string dump;
    // The error output is dropped, as warnings mixed into the dump would be parsed as hexadecimal
    // words below.
    if (!korvex::testing::runTool("tiffinfo -d RGBA.TIF 2>/dev/null", dump)) return false;
    std::istringstream lines(dump);
    std::string line;
    bool inData = false;
    rgba.clear();
    while (std::getline(lines, line)) {
        // Text before the first strip heading is skipped; after it, lines other than headings are
        // taken as bytes.
        if (line.rfind("Strip ", 0) == 0) {
            inData = true;
            continue;
        }
        if (!inData) continue;
        std::istringstream words(line);
        std::string word;
        while (words >> word) rgba.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return true;
}

TEST(TiffWriter, LibtiffReadsTheSizeDepthAndPixels) {
    if (!korvex::testing::haveTool("tiffinfo") || !korvex::testing::haveTool("tiff2rgba"))
        GTEST_SKIP() << "libtiff's tools are not installed";
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());

    link::ScreenImage picture{};
    picture[0] = 0x80;             // x 0, y 0 of the display
    picture[16 * 63 + 15] = 0x01;  // x 127, y 63
    picture[16 * 10 + 2] = 0x10;   // x 19, y 10
    std::string info;
    Bytes rgba;
    ASSERT_TRUE(decodeWithLibtiff(buildTiff(picture), info, rgba)) << info;

    EXPECT_NE(info.find("Image Width: 144 Image Length: 72"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;
    ASSERT_EQ(rgba.size(), 144u * 72u * 4u);

    auto black = [](int x, int y) {
        // The display sits 8 pixels right and 4 down in the file, so its dark pixels at 0, 0 and
        // 127, 63 and 19, 10 are expected at 8, 4 and 135, 67 and 27, 14.
        const bool frame = (x >= 6 && x <= 136 && (y == 2 || y == 68)) ||
                           ((x == 6 || x == 136) && y >= 2 && y <= 68);
        return frame || (x == 8 && y == 4) || (x == 135 && y == 67) || (x == 27 && y == 14);
    };
    int wrong = 0;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 144; ++x) {
            const size_t at = (static_cast<size_t>(y) * 144 + static_cast<size_t>(x)) * 4;
            const uint8_t want = black(x, y) ? 0 : 255;
            const bool ok = rgba[at] == want && rgba[at + 1] == want && rgba[at + 2] == want &&
                            rgba[at + 3] == 255;
            // Counts the wrong pixels but reports just the first five, so that a shifted picture
            // doesn't flood the output.
            if (!ok && ++wrong <= 5) ADD_FAILURE() << "pixel x " << x << " y " << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace korvex::display_export
