// Reading an ASCII file of numbers into one calculator variable: a real or
// complex list, vector or matrix, built as a variable entry ready to be
// stored in a group file.
//
// The text is read as DOS text: CR LF is one line end and a byte 26 (Ctrl-Z)
// ends it. A number is a run of token characters (digits, + - . E e);
// delimiters (tab, LF, FF, CR, space, " $ ' ( ) , / [ \ ] { }) stand between
// numbers in any number, so commas, blanks, line ends and every kind of
// bracket may be used; brackets carry no meaning. Any other byte is a syntax
// error on its line.
//
// The count of numbers read is limited by the shape (a complex element is two
// numbers): a list takes at most 2800 numbers, a vector 255 real or 510
// complex numbers, a matrix exactly rows x columns numbers (twice that for a
// complex matrix). Reading stops at the limit: whatever follows is not read,
// and the result says when a number follows there (past delimiters), so that
// the user can be told that numbers were left out. A complex variable drops
// an odd last number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::ascii_import {

enum class ImportShape : uint8_t { List, Vector, Matrix };

// What the user chose in the import dialogs.
struct ImportChoice {
    ImportShape shape = ImportShape::List;
    bool complex = false;
    int rows = 0;  // 1 to 255, matrix only
    int columns = 0;
};

constexpr size_t kMaxImportNumbers = 2800;
constexpr size_t kMaxVectorElements = 255;
constexpr size_t kMaxTokenLength = 1000;
constexpr int kMaxMatrixSide = 255;
constexpr uint8_t kCtrlZ = 26;

// The variable's type: list 4, vector 2, matrix 6; one more for complex.
varfile::VarType importVarType(const ImportChoice& choice);

// The most numbers the shape takes (for a matrix, exactly the numbers it
// needs).
size_t importNumberLimit(const ImportChoice& choice);

// True when a matrix of rows x columns, doubled for complex, needs more than
// 2800 numbers: it is refused before the file is asked for.
bool matrixTooLarge(int rows, int columns, bool complex);

// The variable's name for a source file name: its base name (up to 8
// characters before the first point) in capitals. nullopt when there is no
// base name (the name is empty or begins with a point).
std::optional<std::string> importVariableName(const std::string& fileName);

struct ImportResult {
    // kDone: entry holds the variable. kSyntaxError: syntax error on `line`.
    // kDimensionError: the count of numbers does not fit the shape (none for
    // a vector or matrix, or not exactly the matrix's size), or the matrix
    // size is one the dialogs refuse (a side outside 1-255, or
    // matrixTooLarge).
    link::LinkStatus status = link::status::kDone;
    int line = 0;        // the line of a syntax error, from 1
    size_t numbers = 0;  // numbers stored (or read, for a dimension error)
    // The shape's limit was reached and a number follows it in the text:
    // the text holds more numbers than the shape takes, and the rest of it
    // was not read.
    bool moreNumbers = false;
    std::vector<uint8_t> entry;  // the variable entry when status is 0
};

// Reads the text for the choice, block by block as it comes from the file.
// name is the variable's name as importVariableName gives it (at most 8
// characters; a longer one is cut).
//
// feed() takes the next bytes and says whether more are wanted: it stops at
// the first byte other than a delimiter after the shape's limit, at the first
// syntax error and at a Ctrl-Z, so that a source is read only as far as it
// is used. finish() ends the text: a last
// number without a delimiter behind it is converted as well. Whatever the
// blocks are, the result is that of the whole text in one block, and the
// memory held stays within the largest variable and one token.
//
// The entry, with n the name's length and N the numbers stored:
//   0  2  header length n + 4
//   2  2  data length D = 2 + 10 N
//   4  1  type
//   5  1  n
//   6  n  name
// 6+n  2  D again
// 8+n  2  list: the element count (16 bits); vector: 1, then the element
//         count; matrix: the columns, then the rows
// 10+n    the numbers, 10 bytes each, in the order read; in a complex
//         variable each element is its real then its imaginary part, and
//         every number has the complex flag set
class AsciiImportReader {
  public:
    AsciiImportReader(const ImportChoice& choice, std::string_view name);

    // Takes the next length bytes of the text. False once reading is over;
    // later bytes are then ignored.
    bool feed(const uint8_t* bytes, size_t length);
    bool wantsMore() const { return !over_; }

    // The result; the reader is spent afterwards.
    ImportResult finish();

  private:
    bool takeToken();
    void syntaxError();
    void afterLimit(uint8_t c);

    ImportChoice choice_;
    size_t nameLength_ = 0;
    size_t limit_ = 0;
    ImportResult result_;
    std::string token_;
    int line_ = 1;
    size_t count_ = 0;
    bool atLimit_ = false;  // the limit is reached: only delimiters may follow
    bool over_ = false;
    bool failed_ = false;  // result_ is already the error
};

// The whole text in one block.
ImportResult parseAsciiImport(const uint8_t* text, size_t length, const ImportChoice& choice,
                              std::string_view name);

}  // namespace korvex::ascii_import
