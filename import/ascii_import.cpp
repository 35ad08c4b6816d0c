#include "import/ascii_import.h"

#include <array>

#include "varfile/catalogue.h"
#include "varfile/real_number.h"
#include "varfile/var_file.h"

namespace korvex::ascii_import {

namespace {

enum class CharClass : uint8_t { Other, Token, Delimiter };

constexpr std::array<CharClass, 256> buildClasses() {
    std::array<CharClass, 256> c{};
    for (int d = '0'; d <= '9'; ++d) c[static_cast<size_t>(d)] = CharClass::Token;
    for (char t : {'+', '-', '.', 'E', 'e'}) c[static_cast<uint8_t>(t)] = CharClass::Token;
    for (int d : {9, 10, 12, 13, 32, 34, 36, 39, 40, 41, 44, 47, 91, 92, 93, 123, 125})
        c[static_cast<size_t>(d)] = CharClass::Delimiter;
    return c;
}

constexpr std::array<CharClass, 256> kClasses = buildClasses();

// The text as DOS reads it in text mode: CR LF comes as one LF, and a
// Ctrl-Z is the end.
class DosTextReader {
  public:
    DosTextReader(const uint8_t* text, size_t length) : text_(text), length_(length) {}

    // The next byte, or -1 at the end.
    int next() {
        if (at_ >= length_ || text_[at_] == kCtrlZ) return -1;
        const uint8_t b = text_[at_++];
        if (b == '\r' && at_ < length_ && text_[at_] == '\n') {
            ++at_;
            return '\n';
        }
        return b;
    }

  private:
    const uint8_t* text_;
    size_t length_;
    size_t at_ = 0;
};

void putWord(std::vector<uint8_t>& out, size_t at, size_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

varfile::VarType importVarType(const ImportChoice& choice) {
    varfile::VarType base = varfile::vartype::kRealList;
    if (choice.shape == ImportShape::Vector) base = varfile::vartype::kRealVector;
    if (choice.shape == ImportShape::Matrix) base = varfile::vartype::kRealMatrix;
    return static_cast<varfile::VarType>(base + (choice.complex ? 1 : 0));
}

size_t importNumberLimit(const ImportChoice& choice) {
    const size_t perElement = choice.complex ? 2 : 1;
    switch (choice.shape) {
        case ImportShape::List:
            return kMaxImportNumbers;
        case ImportShape::Vector:
            return kMaxVectorElements * perElement;
        case ImportShape::Matrix:
            if (choice.rows < 1 || choice.columns < 1) return 0;
            return static_cast<size_t>(choice.rows) * static_cast<size_t>(choice.columns) *
                   perElement;
    }
    return 0;
}

bool matrixTooLarge(int rows, int columns, bool complex) {
    const long numbers = static_cast<long>(rows) * columns * (complex ? 2 : 1);
    return numbers > static_cast<long>(kMaxImportNumbers);
}

std::optional<std::string> importVariableName(const std::string& fileName) {
    std::string base;
    std::string extension;
    varfile::splitFileName(fileName, base, extension);
    if (base.empty() || base == ".") return std::nullopt;
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return base;
}

ImportResult parseAsciiImport(const uint8_t* text, size_t length, const ImportChoice& choice,
                              std::string_view name) {
    ImportResult result;
    if (name.size() > varfile::kMaxNameLength) name = name.substr(0, varfile::kMaxNameLength);
    const size_t n = name.size();
    const size_t limit = importNumberLimit(choice);
    const size_t numbersAt = 10 + n;

    // A matrix the dialogs would have refused has no entry to build.
    if (choice.shape == ImportShape::Matrix &&
        (choice.rows < 1 || choice.rows > kMaxMatrixSide || choice.columns < 1 ||
         choice.columns > kMaxMatrixSide ||
         matrixTooLarge(choice.rows, choice.columns, choice.complex))) {
        result.status = link::status::kDimensionError;
        return result;
    }

    std::vector<uint8_t>& entry = result.entry;
    entry.assign(numbersAt, 0);
    putWord(entry, 0, n + 4);
    entry[4] = importVarType(choice);
    entry[5] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) entry[6 + i] = static_cast<uint8_t>(name[i]);

    int line = 1;
    size_t count = 0;
    std::string token;
    token.reserve(kMaxTokenLength);

    // Converts the token held and appends it; false on a syntax error.
    auto takeToken = [&]() {
        const std::optional<varfile::Real> value = varfile::parseReal(token);
        token.clear();
        if (!value) return false;
        varfile::Real r = *value;
        if (choice.complex) r[0] |= varfile::kComplexFlag;
        entry.insert(entry.end(), r.begin(), r.end());
        ++count;
        return true;
    };
    auto syntaxError = [&]() {
        result.status = link::status::kSyntaxError;
        result.line = line;
        result.numbers = count;
        result.entry.clear();
        return result;
    };

    DosTextReader reader(text, length);
    while (count < limit) {
        const int c = reader.next();
        if (c < 0) {
            // A last number without a delimiter behind it counts as well.
            if (!token.empty() && !takeToken()) return syntaxError();
            break;
        }
        switch (kClasses[static_cast<size_t>(c)]) {
            case CharClass::Token:
                if (token.size() == kMaxTokenLength) return syntaxError();
                token += static_cast<char>(c);
                break;
            case CharClass::Delimiter:
                if (!token.empty() && !takeToken()) return syntaxError();
                if (c == '\n') ++line;
                break;
            case CharClass::Other:
                return syntaxError();
        }
    }

    if (choice.complex && count % 2 != 0) {
        --count;
        entry.resize(entry.size() - varfile::kRealSize);
    }
    result.numbers = count;
    if ((count == 0 && choice.shape != ImportShape::List) ||
        (choice.shape == ImportShape::Matrix && count != limit)) {
        result.status = link::status::kDimensionError;
        result.entry.clear();
        return result;
    }

    const size_t dataLength = 2 + varfile::kRealSize * count;
    putWord(entry, 2, dataLength);
    putWord(entry, 6 + n, dataLength);
    const size_t elements = choice.complex ? count / 2 : count;
    switch (choice.shape) {
        case ImportShape::List:
            putWord(entry, 8 + n, elements);
            break;
        case ImportShape::Vector:
            entry[8 + n] = 1;
            entry[9 + n] = static_cast<uint8_t>(elements);
            break;
        case ImportShape::Matrix:
            entry[8 + n] = static_cast<uint8_t>(choice.columns);
            entry[9 + n] = static_cast<uint8_t>(choice.rows);
            break;
    }
    return result;
}

}  // namespace korvex::ascii_import
