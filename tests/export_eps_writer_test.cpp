// The EPS file of a display picture: its exact text, the title and date
// fields, the hexadecimal picture lines, and Ghostscript's rendering of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/eps_writer.h"
#include "link/screen_image.h"
#include "support/external_tool.h"
#include "support/scratch_dir.h"
#include "varfile/default_comment.h"

namespace korvex::display_export {
namespace {

const varfile::CommentDateTime kWhen = {1994, 3, 15, 14, 7};

// The file cut at its CR LF pairs; false when a line end is anything else or
// the last line has none.
bool splitLines(const std::string& text, std::vector<std::string>& lines) {
    lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) return false;
        const std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) return false;
        lines.push_back(line);
        start = end + 2;
    }
    return true;
}

TEST(EpsWriter, BlankDisplayGivesTheTemplateAndSixtyFourLinesOfZeros) {
    const link::ScreenImage blank{};
    const std::string file = buildEps(blank, "COPYDISP.EPS", kWhen);
    EXPECT_EQ(file.size(), 5502u);
    std::vector<std::string> lines;
    ASSERT_TRUE(splitLines(file, lines));
    ASSERT_EQ(lines.size(), 80u + 64u);

    std::string zeros;
    for (int i = 0; i < 16; ++i) zeros += " 00";
    for (size_t row = 0; row < 64; ++row)
        EXPECT_EQ(lines[72 + row], zeros) << "picture row " << row;

    // Template lines 1-72 before the picture, 73-80 behind it.
    EXPECT_EQ(lines[3], "%%Title: COPYDISP.EPS");
    EXPECT_EQ(lines[4], "%%CreationDate: 03/15/94 14:07");
    for (size_t i = 0; i < 80; ++i) {
        if (i == 3 || i == 4) continue;
        EXPECT_EQ(lines[i < 72 ? i : i + 64], kEpsTemplate[i]) << "template line " << i + 1;
    }
    // The spaces that belong to the format, and the tabs.
    EXPECT_EQ(lines[44], "   ");
    EXPECT_EQ(lines[67].size(), 43u);
    EXPECT_EQ(lines[67], "      concatprocs" + std::string(26, ' '));
    EXPECT_EQ(lines[52], "   /ScreenImage \t\t     % Image is 128 pixels per row, 64 rows.");
    EXPECT_EQ(lines[64 + 77], "   %\t     POSTSCRIPT printer, remove the PERCENT SIGN preceeding");
    EXPECT_EQ(lines[64 + 78], "   %\t     the following SHOWPAGE directive.");
    EXPECT_EQ(lines[0], "%!PS-Adobe-2.0 EPSF-2.0");
    EXPECT_EQ(lines[64 + 79], "% showpage");
    // The parts before and behind the picture.
    EXPECT_EQ(file.find(zeros), 2085u);
    EXPECT_EQ(file.size() - (2085 + 64 * 50), 217u);
}

TEST(EpsWriter, PictureBytesAreLowerCaseHexInPlace) {
    link::ScreenImage picture{};
    picture[0] = 0x0F;
    picture[16 * 5 + 3] = 0xA5;
    picture[1023] = 0xFF;
    std::vector<std::string> lines;
    ASSERT_TRUE(splitLines(buildEps(picture, "X.EPS", kWhen), lines));
    ASSERT_EQ(lines.size(), 144u);
    EXPECT_EQ(lines[72].substr(0, 6), " 0f 00");
    EXPECT_EQ(lines[72 + 5].substr(9, 3), " a5");
    EXPECT_EQ(lines[72 + 63].substr(45), " ff");
    for (size_t row = 0; row < 64; ++row) EXPECT_EQ(lines[72 + row].size(), 48u);
}

TEST(EpsWriter, TitleFieldIsTheNameInTwelveCharacters) {
    struct Case {
        const char* name;
        const char* field;
    };
    const Case cases[] = {
        {"COPYDISP.EPS", "COPYDISP.EPS"},
        {"ABCDE.EPS", "ABCDE.EPS   "},
        {"NEW.eps", "NEW.eps     "},
        {"LONGNAME.EPSX", "LONGNAME.EPS"},
        {"", "            "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(epsTitleField(c.name), c.field);
        const std::string file = buildEps(link::ScreenImage{}, c.name, kWhen);
        EXPECT_EQ(file.size(), 5502u);
        EXPECT_NE(file.find(std::string("\r\n%%Title: ") + c.field + "\r\n"), std::string::npos);
    }
    // Dates keep their width: the year modulo 100, leading zeros.
    const std::string file = buildEps(link::ScreenImage{}, "A.EPS", {2005, 1, 2, 0, 9});
    EXPECT_NE(file.find("\r\n%%CreationDate: 01/02/05 00:09\r\n"), std::string::npos);
}

// A PBM file as Ghostscript writes it (P4): 1 bits are black.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
    bool black(int x, int y) const {
        const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
        const size_t at = static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8;
        return (bits[at] >> (7 - x % 8)) & 1;
    }
};

bool readPbm(const std::string& path, Bitmap& out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    if (magic != "P4") return false;
    int values[2];
    for (int& v : values) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        in >> v;
    }
    in.get();  // the one white-space byte before the bits
    out.width = values[0];
    out.height = values[1];
    out.bits.resize(static_cast<size_t>(out.width + 7) / 8 * static_cast<size_t>(out.height));
    in.read(reinterpret_cast<char*>(out.bits.data()), static_cast<long>(out.bits.size()));
    return static_cast<bool>(in);
}

// Counts the black pixels of a rectangle (inclusive bounds).
int blackIn(const Bitmap& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += b.black(x, y) ? 1 : 0;
    return n;
}

// The file rendered by Ghostscript, from the current directory, into b.
bool renderWithGhostscript(const std::string& eps, Bitmap& b, std::string& messages) {
    {
        std::ofstream out("IMAGE.EPS", std::ios::binary);
        out << eps;
        if (!out.good()) return false;
    }
    std::remove("OUT.PBM");
    return korvex::testing::runTool(
               "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r144 -dDEVICEWIDTHPOINTS=210 "
               "-dDEVICEHEIGHTPOINTS=140 -dFIXEDMEDIA -sOutputFile=OUT.PBM IMAGE.EPS -c showpage "
               "2>&1",
               messages) &&
           readPbm("OUT.PBM", b);
}

// Rendered at 144 dots per inch on a page of 210 x 140 points, so that one
// point is two dots: the picture covers x 21-188 and y 21-121 points from the
// bottom left, inside a frame at 20.5 and 188.5 / 121.5 points.
TEST(EpsWriter, GhostscriptPrintsThePictureBlackOnWhiteInsideItsFrame) {
    if (!korvex::testing::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());

    // The top left quarter of the display dark, the rest light.
    link::ScreenImage picture{};
    for (int y = 0; y < 32; ++y)
        for (int i = 0; i < 8; ++i)
            picture[static_cast<size_t>(y) * 16 + static_cast<size_t>(i)] = 0xFF;
    Bitmap b;
    std::string messages;
    ASSERT_TRUE(renderWithGhostscript(buildEps(picture, "IMAGE.EPS", kWhen), b, messages))
        << messages;
    ASSERT_EQ(b.width, 420);
    ASSERT_EQ(b.height, 280);

    // In dots from the top left: the picture spans x 42-376 and y 38-238;
    // its dark quarter x 42-209, y 38-138. Two dots are left at each edge.
    EXPECT_EQ(blackIn(b, 46, 42, 205, 134), 160 * 93) << "dark quarter";
    EXPECT_EQ(blackIn(b, 213, 42, 372, 234), 0) << "right half";
    EXPECT_EQ(blackIn(b, 46, 142, 205, 234), 0) << "bottom left quarter";

    // The frame: a thin line on each side, white paper around it.
    EXPECT_GT(blackIn(b, 290, 33, 294, 40), 0) << "top line";
    EXPECT_GT(blackIn(b, 290, 236, 294, 243), 0) << "bottom line";
    EXPECT_GT(blackIn(b, 374, 180, 381, 184), 0) << "right line";
    EXPECT_GT(blackIn(b, 37, 180, 43, 184), 0) << "left line";
    EXPECT_EQ(blackIn(b, 0, 0, 419, 30), 0) << "above";
    EXPECT_EQ(blackIn(b, 0, 248, 419, 279), 0) << "below";
    EXPECT_EQ(blackIn(b, 0, 0, 33, 279), 0) << "left of it";
    EXPECT_EQ(blackIn(b, 386, 0, 419, 279), 0) << "right of it";
}

// No file name can reach the header as anything but a plain title: every
// byte outside printable ASCII, and every character the header's readers
// give a meaning to, stands as '?'. The title keeps its 12 characters, the
// header its lines, and Ghostscript still draws the whole picture.
TEST(EpsWriter, AHostileNameIsAPlainTitle) {
    struct Case {
        const char* what;
        std::string name;
        std::string field;
    };
    const std::vector<Case> cases = {
        {"line feeds and a quit", "q\nquit\n%.eps", "q?quit??.eps"},
        {"carriage returns", "a\rquit\r.eps", "a?quit?.eps "},
        {"string and its escape", "(x\\)y.eps", "?x??y.eps   "},
        {"delimiters", "<a>[b]{c}/d.e", "?a??b??c??d."},
        {"comment marks", "%%EOF%.eps", "??EOF?.eps  "},
        {"tab, zero, DEL and high bytes", std::string("\ta\0b\x7f\x80\xff.eps", 11),
         "?a?b???.eps "},
        {"the plain rest kept", "Ok-_+=:;,!~#", "Ok-_+=:;,!~#"},
    };
    link::ScreenImage picture{};
    for (int y = 0; y < 32; ++y)
        for (int i = 0; i < 8; ++i)
            picture[static_cast<size_t>(y) * 16 + static_cast<size_t>(i)] = 0xFF;
    korvex::testing::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const bool haveGs = korvex::testing::haveTool("gs");
    if (!haveGs) std::printf("Ghostscript is not installed: the files are not rendered\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.field.size(), kEpsTitleSize);
        EXPECT_EQ(epsTitleField(c.name), c.field);
        const std::string file = buildEps(picture, c.name, kWhen);
        EXPECT_EQ(file.size(), 5502u);
        std::vector<std::string> lines;
        ASSERT_TRUE(splitLines(file, lines));
        ASSERT_EQ(lines.size(), 80u + 64u);
        EXPECT_EQ(lines[3], "%%Title: " + c.field);
        EXPECT_EQ(lines[4], "%%CreationDate: 03/15/94 14:07");
        EXPECT_EQ(lines[5], "%%EndComments");
        for (const char ch : lines[3]) {
            EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << static_cast<int>(ch);
        }
        EXPECT_EQ(lines[3].find_first_of("()\\<>[]{}/", 9), std::string::npos);
        EXPECT_EQ(lines[3].find('%', 2), std::string::npos);

        if (!haveGs) continue;
        Bitmap b;
        std::string messages;
        ASSERT_TRUE(renderWithGhostscript(file, b, messages)) << messages;
        EXPECT_EQ(messages, "");
        ASSERT_EQ(b.width, 420);
        ASSERT_EQ(b.height, 280);
        EXPECT_EQ(blackIn(b, 46, 42, 205, 134), 160 * 93) << "dark quarter";
        EXPECT_EQ(blackIn(b, 213, 42, 372, 234), 0) << "right half";
        EXPECT_GT(blackIn(b, 290, 33, 294, 40), 0) << "top line of the frame";
    }
}

}  // namespace
}  // namespace korvex::display_export
