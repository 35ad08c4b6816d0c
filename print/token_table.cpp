/*
 * Supplies the texts that stand for calculator token codes and for numbered system values. The
 * sparse list kTexts is expanded at compile time into a 256-row table indexed directly by token
 * code, and each row's two spacing flags are derived from its text, not written by hand. System
 * value names sit in a second table where the position alone is the key. Static assertions at the
 * end pin the flags of typical rows, so a change to a text or to the letter tests that alters them
 * stops the build.
 */
#include "print/token_table.h"

namespace korvex::print {

namespace {

// Calculator symbols inside the texts, as string pieces so that they can be
// joined with the letters around them.
#define TRI "\x05"   // conversion arrow
// Each symbol needs a string literal of its own, because a hex escape takes in every hex digit
// behind it: in TRI "Dec" written as one literal, the D, e and c would become part of the number.
// Escapes are resolved before neighbouring literals are joined, so the pieces stay apart.
#define SQRT "\x10"  // square root
#define INV "\x11"   // raised -1
#define SQ "\x12"    // raised 2
#define ANG "\x13"   // angle
#define DEG "\x14"   // degree
#define RAD "\x15"   // raised r
#define TRN "\x16"   // raised T
#define LE "\x17"    // less or equal
#define NE "\x18"    // not equal
#define GE "\x19"    // greater or equal
#define NEG "\x1A"   // negative sign
#define STO "\x1C"   // store arrow
#define TEN "\x1D"   // small 10
// From here on the codes are above 0x7F and negative where char is signed, so they need a cast to
// uint8_t before use as character codes, as appendText does.
#define DLT "\xBE"   // capital delta
#define DLS "\xBF"   // small delta
#define EPS "\xC0"   // epsilon
#define THT "\xC1"   // theta
#define MU "\xC3"    // mu
#define PI "\xC4"    // pi
#define RXS "\xCD"   // raised x
#define BRK "\xD6"   // line break

// The text views a string literal, which lives as long as the program, so rows can be copied
// without copying characters.
struct Source {
    uint8_t code;
    std::string_view text;
};

// The order of rows is free, since buildTable places them by code, but a code listed twice would
// silently keep the later text. Codes 0x00, 0x2D, 0x32 to 0x3E, 0x44 and 0xFF have no row. Blanks
// inside the quotes are printed text and also decide the flags: dropping the one behind "sin "
// would turn its spaceAfter on.
constexpr Source kTexts[] = {
    {0x01, TRI "Rec"},
    {0x02, TRI "Pol"},
    {0x03, TRI "Cyl"},
    {0x04, TRI "Sph"},
    {0x05, TRI "DMS"},
    {0x06, TRI "Bin"},
    {0x07, TRI "Hex"},
    {0x08, TRI "Oct"},
    {0x09, TRI "Dec"},
    {0x0A, TRI "Frac"},
    {0x0B, STO},
    {0x0C, "["},
    {0x0D, "]"},
    {0x0E, "{"},
    {0x0F, "}"},
    {0x10, "("},
    {0x11, ")"},
    {0x12, "round"},
    {0x13, "max"},
    {0x14, "min"},
    {0x15, "mod"},
    {0x16, "cross"},
    {0x17, "dot"},
    {0x18, "aug"},
    {0x19, "rSwap"},
    {0x1A, "rAdd"},
    {0x1B, "multR"},
    {0x1C, "mRAdd"},
    {0x1D, "sub"},
    {0x1E, "lcm"},
    {0x1F, "gcd"},
    {0x20, "simult"},
    {0x21, "inter"},
    {0x22, "pEval"},
    {0x23, "randM"},
    {0x24, "seq"},
    {0x25, "evalF"},
    {0x26, "fnInt"},
    {0x27, "arc"},
    {0x28, "fMin"},
    {0x29, "fMax"},
    {0x2A, "der1"},
    {0x2B, "der2"},
    {0x2C, "nDer"},
    {0x2E, ANG},
    {0x2F, ","},
    {0x30, " or "},
    {0x31, " xor "},
    {0x3F, "="},
    {0x40, " and "},
    {0x41, "rand"},
    {0x42, PI},
    {0x43, "getKy"},
    {0x45, "%"},
    {0x46, "!"},
    {0x47, RAD},
    {0x48, DEG},
    {0x49, INV},
    {0x4A, SQ},
    {0x4B, TRN},
    {0x4C, "Menu"},
    {0x4D, "P2Reg "},
    {0x4E, "P3Reg "},
    {0x4F, "P4Reg "},
    {0x50, "=="},
    {0x51, "<"},
    {0x52, ">"},
    {0x53, LE},
    {0x54, GE},
    {0x55, NE},
    {0x56, "Radian"},
    {0x57, "Degree"},
    {0x58, "Normal"},
    {0x59, "Sci"},
    {0x5A, "Eng"},
    {0x5B, "Float"},
    {0x5C, "Fix "},
    {0x5D, "RectV"},
    {0x5E, "CylV"},
    {0x5F, "SphereV"},
    {0x60, "+"},
    {0x61, "-"},
    {0x62, "Func"},
    {0x63, "Param"},
    {0x64, "Pol"},
    {0x65, "DifEq"},
    {0x66, "Bin"},
    {0x67, "Oct"},
    {0x68, "Dec"},
    {0x69, "Hex"},
    {0x6A, "RectC"},
    {0x6B, "PolarC"},
    {0x6C, "dxDer1"},
    {0x6D, "dxNDer"},
    {0x6E, ":"},
    {0x6F, BRK},
    {0x70, "*"},
    {0x71, "/"},
    {0x72, "SeqG"},
    {0x73, "SimulG"},
    {0x74, "PolarGC"},
    {0x75, "RectGC"},
    {0x76, "CoordOn"},
    {0x77, "CoordOff"},
    {0x78, "DrawLine"},
    {0x79, "DrawDot"},
    {0x7A, "AxesOn"},
    {0x7B, "AxesOff"},
    {0x7C, "GridOn"},
    {0x7D, "GridOff"},
    {0x7E, "LabelOn"},
    {0x7F, "LabelOff"},
    {0x80, " nPr "},
    {0x81, " nCr "},
    {0x82, "Trace"},
    {0x83, "ClDrw"},
    {0x84, "ZStd"},
    {0x85, "ZTrig"},
    {0x86, "ZFit"},
    {0x87, "ZIn"},
    {0x88, "ZOut"},
    {0x89, "ZSqr"},
    {0x8A, "ZInt"},
    {0x8B, "ZPrev"},
    {0x8C, "ZDecm"},
    {0x8D, "ZRcl"},
    {0x8E, "PrtScrn"},
    {0x8F, "DrawF "},
    {0x90, "FnOn "},
    {0x91, "FnOff "},
    {0x92, "StPic "},
    {0x93, "RcPic "},
    {0x94, "StGDB "},
    {0x95, "RcGDB "},
    {0x96, "Line"},
    {0x97, "Vert "},
    {0x98, "PtOn"},
    {0x99, "PtOff"},
    {0x9A, "PtChg"},
    {0x9B, "Shade"},
    {0x9C, "Circl"},
    {0x9D, "Axes"},
    {0x9E, "TanLn"},
    {0x9F, "DrInv "},
    {0xA0, SQRT},
    {0xA1, NEG},
    {0xA2, "abs "},
    {0xA3, "iPart "},
    {0xA4, "fPart "},
    {0xA5, "int "},
    {0xA6, "ln "},
    {0xA7, "e^"},
    {0xA8, "log "},
    {0xA9, TEN "^"},
    {0xAA, "sin "},
    {0xAB, "sin" INV " "},
    {0xAC, "cos "},
    {0xAD, "cos" INV " "},
    {0xAE, "tan "},
    {0xAF, "tan" INV " "},
    {0xB0, "sinh "},
    {0xB1, "sinh" INV " "},
    {0xB2, "cosh "},
    {0xB3, "cosh" INV " "},
    {0xB4, "tanh "},
    {0xB5, "tanh" INV " "},
    {0xB6, "sign "},
    {0xB7, "det "},
    {0xB8, "ident "},
    {0xB9, "unitV "},
    {0xBA, "norm "},
    {0xBB, "rnorm "},
    {0xBC, "cnorm "},
    {0xBD, "ref "},
    {0xBE, "rref "},
    {0xBF, "dim "},
    {0xC0, "dimL "},
    {0xC1, "sum "},
    {0xC2, "prod "},
    {0xC3, "sortA "},
    {0xC4, "sortD "},
    {0xC5, "li" TRI "vc "},
    {0xC6, "vc" TRI "li "},
    {0xC7, "lngth "},
    {0xC8, "conj "},
    {0xC9, "real "},
    {0xCA, "imag "},
    {0xCB, "angle "},
    {0xCC, "not "},
    {0xCD, "rotR "},
    {0xCE, "rotL "},
    {0xCF, "shftR "},
    {0xD0, "shftL "},
    {0xD1, "eigVl "},
    {0xD2, "eigVc "},
    {0xD3, "cond "},
    {0xD4, "poly "},
    {0xD5, "fcstx "},
    {0xD6, "fcsty "},
    {0xD7, "eval "},
    {0xD8, "If "},
    {0xD9, "Then"},
    {0xDA, "Else"},
    {0xDB, "While "},
    {0xDC, "Repeat "},
    {0xDD, "For"},
    {0xDE, "End"},
    {0xDF, "Return"},
    {0xE0, "Lbl "},
    {0xE1, "Goto "},
    {0xE2, "Pause "},
    {0xE3, "Stop"},
    {0xE4, "IS>"},
    {0xE5, "DS<"},
    {0xE6, "Input "},
    {0xE7, "Prompt "},
    {0xE8, "InpSt "},
    {0xE9, "Disp "},
    {0xEA, "DispG"},
    {0xEB, "Outpt"},
    {0xEC, "ClLCD"},
    {0xED, "Eq" TRI "St"},
    {0xEE, "St" TRI "Eq"},
    {0xEF, "Fill"},
    {0xF0, "^"},
    {0xF1, RXS SQRT},
    {0xF2, "Solver"},
    {0xF3, "OneVar "},
    {0xF4, "LinR "},
    {0xF5, "ExpR "},
    {0xF6, "LnR "},
    {0xF7, "PwrR "},
    {0xF8, "ShwSt"},
    {0xF9, "Hist "},
    {0xFA, "xyline "},
    {0xFB, "Scatter "},
    {0xFC, "Sortx "},
    {0xFD, "Sorty "},
    {0xFE, "LU"},
};

constexpr std::array<TokenRow, 256> buildTable() {
    // Value-initialized first, so codes without a row in kTexts keep a default row with an empty
    // text. A uint8_t code cannot index past the 256 rows.
    std::array<TokenRow, 256> table{};
    for (const Source& s : kTexts) {
        // For "If " the flags come out true and false: it begins with a letter but ends with its
        // own blank.
        table[s.code] = TokenRow{s.text, beginsWithLetter(s.text), endsWithLetterOrDigit(s.text)};
    }
    return table;
}

}  // namespace

// A constexpr copy, which the static assertions below can read at compile time.
constexpr std::array<TokenRow, 256> kBuiltTable = buildTable();
// Initialized from a constant, so it is ready before any dynamic initialization in the program
// runs.
const std::array<TokenRow, 256> tokenTable = kBuiltTable;

// The index is the position, so a name inserted or removed shifts all those behind it. The source
// rows hold eight names each: THT "Step" is index 11, THT "Max" is 16. Watch the commas:
// neighbouring literals are joined, as "z" THT "Step" intends, so a forgotten comma would merge
// two names and shift the rest without an error. Too many names do not compile; too few leave
// empty ones at the end.
const std::array<std::string_view, kSystemValueCount> systemValueTable = {
    "zxScl",   "zyScl", "xScl",  "yScl",     "xMin",   "xMax",         "yMin",        "yMax",
    "tMin",    "tMax",  "tStep", THT "Step", "ztStep", "z" THT "Step", "tPlot",       THT "Min",
    THT "Max", "zxMin", "zxMax", "zyMin",    "zyMax",  "ztPlot",       "z" THT "Min", "z" THT "Max",
    "ztMin",   "ztMax", "lower", "upper",    DLT "x",  DLT "y",        "xFact",       "yFact",
    "difTol",  "tol",   DLS,     "Na",       "k",      "Cc",           "ec",          "Rc",
    "Gc",      "g",     "Me",    "Mp",       "Mn",     MU "0",         EPS "0",       "h",
    "c",       "u",     "e",     "xStat",    "yStat",
};

// Rows whose flags tell the two rules apart.
static_assert(kBuiltTable[0x12].spaceBefore && kBuiltTable[0x12].spaceAfter);
// "P2Reg " brings its own blank at the end, so none is asked for behind it.
static_assert(kBuiltTable[0x4D].spaceBefore && !kBuiltTable[0x4D].spaceAfter);
static_assert(kBuiltTable[0xD8].spaceBefore && !kBuiltTable[0xD8].spaceAfter);
// "e^" begins with a letter but ends with a sign, which needs no blank behind it.
static_assert(kBuiltTable[0xA7].spaceBefore && !kBuiltTable[0xA7].spaceAfter);
static_assert(kBuiltTable[0xE4].spaceBefore && !kBuiltTable[0xE4].spaceAfter);
// The conversion arrow in front is not a letter, while "Rec" ends with one: the reverse of the
// rows above.
static_assert(!kBuiltTable[0x01].spaceBefore && kBuiltTable[0x01].spaceAfter);
static_assert(!kBuiltTable[0x60].spaceBefore && !kBuiltTable[0x60].spaceAfter);
// " or " carries blanks on both sides, so a flag here would ask for a second one.
static_assert(!kBuiltTable[0x30].spaceBefore && !kBuiltTable[0x30].spaceAfter);
static_assert(!kBuiltTable[0x10].spaceBefore && !kBuiltTable[0x10].spaceAfter);
// The line break marker is neither letter nor digit, so this row asks for no blank at the end or
// start of a line.
static_assert(!kBuiltTable[0x6F].spaceBefore && !kBuiltTable[0x6F].spaceAfter);

#undef TRI
#undef SQRT
#undef INV
#undef SQ
#undef ANG
#undef DEG
#undef RAD
#undef TRN
#undef LE
#undef NE
#undef GE
#undef NEG
#undef STO
#undef TEN
#undef DLT
#undef DLS
#undef EPS
#undef THT
#undef MU
#undef PI
#undef RXS
#undef BRK

}  // namespace korvex::print
