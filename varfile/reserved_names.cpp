/*
 * Decides whether a typed base name can be used for a variable file. checkFileName first looks the
 * name up through isCommandWord, which walks the sorted table with compareBytes and stops at the
 * first greater word. Only a name that is not in the table is then judged by its apostrophes and
 * its first character.
 */
#include "varfile/reserved_names.h"

namespace korvex::varfile {

// The order matters: a word placed after a greater one could be missed, because the search ends
// early. The count in the header must match as well: a shorter list would leave null pointers at
// the end, and the search would try to make string views of them.
const char* const kReservedWords[kReservedWordCount] = {
    "ABS",     "AND",     "ANGLE",    "ARC",     "AUG",    "AXES",    "AXESOFF", "AXESON",
    "BIN",     "CIRCL",   "CLDRW",    "CLLCD",   "CNORM",  "COND",    "CONJ",    "COORDOFF",
    "COORDON", "COS",     "COSH",     "CROSS",   "CYLV",   "DEC",     "DEGREE",  "DER1",
    "DER2",    "DET",     "DIFEQ",    "DIM",     "DIML",   "DISP",    "DISPG",   "DOT",
    "DRAWDOT", "DRAWF",   "DRAWLINE", "DRINV",   "DXDER1", "DXNDER",  "EIGVC",   "EIGVL",
    "ELSE",    "END",     "ENG",      "EVAL",    "EVALF",  "EXPR",    "FCSTX",   "FCSTY",
    "FILL",    "FIX",     "FLOAT",    "FMAX",    "FMIN",   "FNINT",   "FNOFF",   "FNON",
    "FOR",     "FPART",   "FUNC",     "GCD",     "GETKY",  "GOTO",    "GRIDOFF", "GRIDON",
    "HEX",     "HIST",    "IDENT",    "IF",      "IMAG",   "INPST",   "INPUT",   "INT",
    "INTER",   "IPART",   "LABELOFF", "LABELON", "LBL",    "LCM",     "LINE",    "LINR",
    "LN",      "LNGTH",   "LNR",      "LOG",     "LU",     "MAX",     "MENU",    "MIN",
    "MOD",     "MRADD",   "MULTR",    "NCR",     "NDER",   "NORM",    "NORMAL",  "NOT",
    "NPR",     "OCT",     "ONEVAR",   "OR",      "OUTPT",  "P2REG",   "P3REG",   "P4REG",
    "PARAM",   "PAUSE",   "PEVAL",    "POL",     "POLARC", "POLARGC", "POLY",    "PROD",
    "PROMPT",  "PRTSCRN", "PTCHG",    "PTOFF",   "PTON",   "PWRR",    "RADD",    "RADIAN",
    "RAND",    "RANDM",   "RCGDB",    "RCPIC",   "REAL",   "RECTC",   "RECTGC",  "RECTV",
    "REF",     "REPEAT",  "RETURN",   "RNORM",   "ROTL",   "ROTR",    "ROUND",   "RREF",
    "RSWAP",   "SCATTER", "SCI",      "SEQ",     "SEQG",   "SHADE",   "SHFTL",   "SHFTR",
    "SHWST",   "SIGN",    "SIMULG",   "SIMULT",  "SIN",    "SINH",    "SOLVER",  "SORTA",
    "SORTD",   "SORTX",   "SORTY",    "SPHEREV", "STGDB",  "STOP",    "STPIC",   "SUB",
    "SUM",     "TAN",     "TANH",     "TANLN",   "THEN",   "TRACE",   "UNITV",   "VERT",
    "WHILE",   "XOR",     "XYLINE",   "ZDECM",   "ZFIT",   "ZIN",     "ZINT",    "ZOUT",
    "ZPREV",   "ZRCL",    "ZSQR",     "ZSTD",    "ZTRIG",
};

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compares in byte order, as the table is sorted.
int compareBytes(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after the ASCII letters whether or not
        // plain char is signed.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When all shared bytes are equal the shorter text comes first, so SIN sorts before SINH.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool isCommandWord(std::string_view name) {
    for (const char* word : kReservedWords) {
        const int order = compareBytes(word, name);
        if (order == 0) return true;
        if (order > 0) return false;  // every later word is greater still
    }
    return false;
}

}  // namespace

int16_t checkFileName(std::string_view name) {
    if (isCommandWord(name)) return name_check::kReserved;
    if (name.find('\'') == std::string_view::npos) {
        // The empty test guards the read of name[0]; an empty name comes out as kUsable. The table
        // holds capitals only, so abs is usable while ABS has been refused above.
        return !name.empty() && isDigit(name[0]) ? name_check::kNoLeadingLetter
                                                 : name_check::kUsable;
    }
    if (name == "Q'") return name_check::kUsable;
    if (name.size() == 3 && name[0] == 'Q' && name[1] == '\'' && name[2] >= '1' && name[2] <= '9') {
        return name_check::kReserved;
    }
    // Q'0, Q'12 and 1A' all end here; for the last one the apostrophe outranks the leading digit.
    return name_check::kInvalidCharacters;
}

}  // namespace korvex::varfile
