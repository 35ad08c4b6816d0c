/*
 * Builds the complete PostScript text of a display picture in memory, from a fixed table of
 * template lines, a title field, a date and time field and the picture in hexadecimal. buildEps
 * walks the table up to the place of the picture, adding the two fields on the way, then writes
 * the rows and the rest of the table. This order matters to the printer too: ScreenImage reads its
 * data through currentfile, from the program text right behind its own call. The lengths of the
 * fixed parts are checked at compile time, so changing the length of a template line stops the
 * build until the counts agree again.
 */
#include "export/eps_writer.h"

namespace korvex::display_export {

namespace {

// Kept as string literals so that the spaces at the end of lines 45 and 68
// survive any editor that strips trailing blanks; their lengths, and the
// byte counts of the two template parts, are checked at compile time.
constexpr std::array<std::string_view, kEpsTemplateLines> kLines = {
    "%!PS-Adobe-2.0 EPSF-2.0",                               // 1
    "%%BoundingBox: 20.0 20.0 189.0 122.0",                  // 2
    "%%Creator: KORVEX.EXE",                                 // 3
    "%%Title: ",                                             // 4: the title field follows
    "%%CreationDate: ",                                      // 5: the date and time fields follow
    "%%EndComments",                                         // 6
    "",                                                      // 7
    "% EPS file to print LCD of ZQ-47 Graphics Calculator",  // 8
    "",                                                      // 9
    "save",                                                  // 10
    "",                                                      // 11
    "   % Define constants ------------------------------------------------",      // 12
    "",                                                                            // 13
    "   % Width & height of printed LCD. Scale these as necessary.",               // 14
    "   /wid  167 def             % Actual screen width  = 167 (58.83 mm)",        // 15
    "   /ht   100 def             % Actual screen height = 100 (35.15 mm)",        // 16
    "",                                                                            // 17
    "   /picstr 1 string def      % Blank string used by ScreenImage procedure.",  // 18
    "",                                                                            // 19
    "   % Define procedures -----------------------------------------------",      // 20
    "   /inch {72 mul} def",                                                       // 21
    "",                                                                            // 22
    "   % Set position for lower-left corner of printout",                         // 23
    "   /setposn { 21 21 translate} def",                                          // 24
    "",                                                                            // 25
    "   % Draw a border around the image.",                                        // 26
    "   /drawborder",                                                              // 27
    "       { gsave",                                                              // 28
    "            setposn",                                                         // 29
    "            [1 0 0 1 -0.5 -0.5] concat",                                      // 30
    "            newpath",                                                         // 31
    "               0          0               moveto",                            // 32
    "               0          ht 1 add        rlineto",                           // 33
    "               wid 1 add  0               rlineto",                           // 34
    "               0          ht -1 exch sub  rlineto",                           // 35
    "               closepath",                                                    // 36
    "               0.48 setlinewidth   % 2/300 inch",                             // 37
    "            stroke",                                                          // 38
    "         grestore",                                                           // 39
    "       } def",                                                                // 40
    "",                                                                            // 41
    "   /concatprocs",                                                             // 42
    "      { /proc2 exch cvlit def",                                               // 43
    "        /proc1 exch cvlit def",                                               // 44
    "   ",                                             // 45: three spaces, part of the format
    "        /newproc proc1 length proc2 length add",  // 46
    "         array def",                              // 47
    "        newproc 0 proc1 putinterval",             // 48
    "        newproc proc1 length proc2 putinterval",  // 49
    "        newproc cvx",                             // 50
    "      } def",                                     // 51
    "",                                                // 52
    "   /ScreenImage \t\t     % Image is 128 pixels per row, 64 rows.",                  // 53
    "      { 128 64 1 [128 0 0 -64 0 64]",                                               // 54
    "          { currentfile picstr readhexstring pop }",                                // 55
    "          image",                                                                   // 56
    "      } def",                                                                       // 57
    "",                                                                                  // 58
    "   % ============================ Main Program ============================",       // 59
    "",                                                                                  // 60
    "   drawborder",                                                                     // 61
    "",                                                                                  // 62
    "   gsave",                                                                          // 63
    "      setposn",                                                                     // 64
    "      wid ht scale",                                                                // 65
    "      % Set currenttransfer to print bit map in black on white.",                   // 66
    "      {1 exch sub} currenttransfer     % Use {dup} and {1 exch sub} as inverses.",  // 67
    "      concatprocs                          ",                         // 68: ends in 26 spaces
    "      settransfer",                                                   // 69
    "",                                                                    // 70
    "      ScreenImage",                                                   // 71
    "",                                                                    // 72
    "",                                                                    // 73
    "   grestore",                                                         // 74
    "restore",                                                             // 75
    "",                                                                    // 76
    "   %  NOTE:  If you are attempting to send this file directly to a",  // 77
    "   %\t     POSTSCRIPT printer, remove the PERCENT SIGN preceeding",   // 78
    "   %\t     the following SHOWPAGE directive.",                        // 79
    "% showpage",                                                          // 80
};

// The two fields are not in the table, so their widths are added by hand: 12 for the title and 8 +
// 1 + 5 = 14 for date, space and time, 26 together. The 14 rests on what appendDateTime writes,
// and the assertions below do not notice a change there.
constexpr size_t kTitleAndDateFields = kEpsTitleSize + 14;  // "MM/DD/YY HH:MM"

// Counts the lines from index first up to but not including end, with 2 more bytes for the CR LF
// behind each. For the single line at index 44 that is 3 + 2 = 5.
constexpr size_t templateBytes(size_t first, size_t end) {
    size_t n = 0;
    for (size_t i = first; i < end; ++i) n += kLines[i].size() + 2;
    return n;
}

static_assert(kLines[44] == "   ");
static_assert(kLines[67].size() == 17 + 26);
// The first 72 lines with their line ends give 2059 bytes and the fields 26. Together with 64 * 50
// = 3200 bytes of picture and the 217 below this makes kEpsFileSize, so a change to either count
// has to be carried into that constant as well.
static_assert(templateBytes(0, kEpsLinesBeforePicture) + kTitleAndDateFields == 2085);
static_assert(templateBytes(kEpsLinesBeforePicture, kEpsTemplateLines) == 217);

// The CR is already in the text, so the bytes have to reach the disk unchanged; a text-mode write
// that expands LF would turn each line end into CR CR LF.
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kHexDigits[] = "0123456789abcdef";

void appendLine(std::string& out, std::string_view text) {
    out += text;
    out += kLineEnd;
}

}  // namespace

// The table exists under two names because the assertions need a constexpr array in this file,
// while other files link to the one the header declares extern. Both hold views of the same string
// literals, which live as long as the program.
const std::array<std::string_view, kEpsTemplateLines> kEpsTemplate = kLines;

namespace {

// A character that can stand in the title's comment line as itself: printable
// ASCII, but none that a reader of the header gives a meaning to (text in
// parentheses and its escapes, the start of another comment, the delimiters
// of PostScript's own syntax). Control characters, a line break above all,
// would end the comment and make the rest of the name program text.
bool plainTitleCharacter(unsigned char c) {
    // The test is on single bytes, so a letter that takes two bytes in UTF-8 fails twice and
    // becomes two question marks.
    if (c < 0x20 || c > 0x7E) return false;
    switch (c) {
        case '(':
        case ')':
        case '\\':
        case '%':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
        case '/':
            return false;
        default:
            return true;
    }
}

}  // namespace

// Works in the order cut, replace, pad, and each step keeps one byte for one byte, so the result
// is 12 bytes long for any name, an empty one included. "A(1).EPS" becomes "A?1?.EPS" and 4
// spaces, while "COPYDISP.EPS" fills the field exactly.
std::string epsTitleField(std::string_view fileName) {
    std::string field(fileName.substr(0, kEpsTitleSize));
    for (char& c : field) {
        if (!plainTitleCharacter(static_cast<unsigned char>(c))) c = '?';
    }
    // The padding keeps the line, and with it the whole file, at a fixed length whatever the name.
    field.resize(kEpsTitleSize, ' ');
    return field;
}

std::string buildEps(const link::ScreenImage& picture, std::string_view fileName,
                     const varfile::CommentDateTime& when) {
    std::string out;
    // The final size is known beforehand, so the string is allocated once and does not grow while
    // the 1024 picture bytes are appended.
    out.reserve(kEpsFileSize);
    // This loop does not use appendLine because the fields must stand between a line's text and
    // its CR LF. Its last two lines are the ScreenImage call and a blank one; a hexadecimal digit
    // added behind that call would be read as picture data.
    for (size_t i = 0; i < kEpsLinesBeforePicture; ++i) {
        out += kEpsTemplate[i];
        if (i == 3) out += epsTitleField(fileName);
        if (i == 4) varfile::appendDateTime(out, when, " ");
        out += kLineEnd;
    }
    // The rows go out in the order they are stored. The matrix [128 0 0 -64 0 64] in the template
    // has a negative height, which makes the image operator put the first row at the top.
    for (size_t row = 0; row < static_cast<size_t>(link::kScreenHeight); ++row) {
        for (size_t i = 0; i < link::kScreenRowBytes; ++i) {
            const uint8_t b = picture[row * link::kScreenRowBytes + i];
            // readhexstring skips characters that are not hexadecimal digits, so the spaces and
            // line ends do not disturb the picture. The high half of the byte comes first: 0xA5 is
            // written as " a5".
            out += ' ';
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 0x0F];
        }
        out += kLineEnd;
    }
    // The interpreter takes up the program again here, once ScreenImage has read its 128 * 64 / 8
    // = 1024 bytes. With fewer bytes above, it would go on looking for digits in these lines and
    // take letters such as the e in grestore as data.
    for (size_t i = kEpsLinesBeforePicture; i < kEpsTemplateLines; ++i)
        appendLine(out, kEpsTemplate[i]);
    return out;
}

}  // namespace korvex::display_export
