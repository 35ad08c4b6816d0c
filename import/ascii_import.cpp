#include "import/ascii_import.h"

#include <array>
#include <cstring>
#include <utility>

#include "varfile/catalogue.h"
#include "varfile/real_number.h"
#include "varfile/var_file.h"

namespace korvex::ascii_import {

namespace {

enum class CharClass : uint8_t { Other, Token, Delimiter };

// Bytes not listed here keep the zero value Other, which feed() treats as a syntax error.
constexpr std::array<CharClass, 256> buildClasses() {
    std::array<CharClass, 256> c{};
    for (int d = '0'; d <= '9'; ++d) c[static_cast<size_t>(d)] = CharClass::Token;
    for (char t : {'+', '-', '.', 'E', 'e'}) c[static_cast<uint8_t>(t)] = CharClass::Token;
    for (int d : {9, 10, 12, 13, 32, 34, 36, 39, 40, 41, 44, 47, 91, 92, 93, 123, 125})
        c[static_cast<size_t>(d)] = CharClass::Delimiter;
    return c;
}

constexpr std::array<CharClass, 256> kClasses = buildClasses();

constexpr bool isBlank(uint8_t c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// How many bytes of w are 0xFF, where each is 0xFF or 0: their low bits
// summed by one multiplication into the top byte (no popcount instruction
// needed).
constexpr int bytesSet(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    return static_cast<int>(((w & kOnes) * kOnes) >> 56);
}

// Sixteen bytes compared at once (the compiler's vectors: SSE2 or NEON).
using Lanes = uint8_t __attribute__((vector_size(16)));

// The first byte from `at` on that is not a blank or a line end (space, tab,
// CR, LF), counting the line feeds passed over in lines. A text padded with
// blank lines is mostly such runs: they are passed sixteen bytes at a time.
size_t skipBlanks(const uint8_t* bytes, size_t at, size_t length, int& lines) {
    while (length - at >= sizeof(Lanes)) {
        Lanes v;
        std::memcpy(&v, bytes + at, sizeof v);
        const auto lineFeeds = v == '\n';
        const auto blanks = (v == ' ') | lineFeeds | (v == '\r') | (v == '\t');
        uint64_t all[2];
        std::memcpy(all, &blanks, sizeof all);
        if ((all[0] & all[1]) != ~uint64_t{0}) break;
        uint64_t feeds[2];
        std::memcpy(feeds, &lineFeeds, sizeof feeds);
        lines += bytesSet(feeds[0]) + bytesSet(feeds[1]);
        at += sizeof(Lanes);
    }
    while (at < length && isBlank(bytes[at])) {
        if (bytes[at] == '\n') ++lines;
        ++at;
    }
    return at;
}

// Low byte first. Overwrites two bytes that must already exist: 28002 (0x6D62) is stored as 62 6D.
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

// Exactly 2800 still fits: 40 x 35 complex passes, while 53 x 53 real (2809) is too large.
// Widening comes before the multiplication, so the product is formed in long.
bool matrixTooLarge(int rows, int columns, bool complex) {
    const long numbers = static_cast<long>(rows) * columns * (complex ? 2 : 1);
    return numbers > static_cast<long>(kMaxImportNumbers);
}

std::optional<std::string> importVariableName(const std::string& fileName) {
    std::string base;
    std::string extension;
    varfile::splitFileName(fileName, base, extension);
    if (base.empty() || base == ".") return std::nullopt;
    // Only the letters a to z change; any other byte goes into the name as it is.
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return base;
}

AsciiImportReader::AsciiImportReader(const ImportChoice& choice, std::string_view name)
    : choice_(choice), limit_(importNumberLimit(choice)) {
    if (name.size() > varfile::kMaxNameLength) name = name.substr(0, varfile::kMaxNameLength);
    nameLength_ = name.size();

    // A matrix the dialogs would have refused has no entry to build.
    if (choice.shape == ImportShape::Matrix &&
        (choice.rows < 1 || choice.rows > kMaxMatrixSide || choice.columns < 1 ||
         choice.columns > kMaxMatrixSide ||
         matrixTooLarge(choice.rows, choice.columns, choice.complex))) {
        // With over_ set, feed() ignores all input, and with failed_ set, finish() returns this
        // status with an empty entry.
        result_.status = link::status::kDimensionError;
        over_ = true;
        failed_ = true;
        return;
    }

    const size_t n = nameLength_;
    std::vector<uint8_t>& entry = result_.entry;
    // Room for the largest entry this choice can give, so appending numbers does not reallocate.
    // The matrix check above has already bounded limit_.
    entry.reserve(10 + n + varfile::kRealSize * limit_);
    entry.assign(10 + n, 0);
    putWord(entry, 0, n + 4);
    entry[4] = importVarType(choice);
    entry[5] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) entry[6 + i] = static_cast<uint8_t>(name[i]);
    token_.reserve(kMaxTokenLength);
    over_ = limit_ == 0;
}

// Converts the token held and appends it; false on a syntax error.
bool AsciiImportReader::takeToken() {
    const std::optional<varfile::Real> value = varfile::parseReal(token_);
    token_.clear();
    if (!value) return false;
    varfile::Real r = *value;
    if (choice_.complex) r[0] |= varfile::kComplexFlag;
    result_.entry.insert(result_.entry.end(), r.begin(), r.end());
    ++count_;
    if (count_ == limit_) atLimit_ = true;
    return true;
}

// Past the limit the text is only looked at, never read: delimiters are
// passed over up to the next thing in it. A token character there starts a
// number the shape has no room for; anything else is not read either way.
void AsciiImportReader::afterLimit(uint8_t c) {
    if (kClasses[c] == CharClass::Delimiter) return;
    result_.moreNumbers = kClasses[c] == CharClass::Token;
    over_ = true;
}

// Numbers already converted are dropped with the entry; only their count and the line are
// reported.
void AsciiImportReader::syntaxError() {
    result_.status = link::status::kSyntaxError;
    result_.line = line_;
    result_.numbers = count_;
    result_.entry.clear();
    over_ = true;
    failed_ = true;
}

// The text is DOS text, where CR LF reads as one line feed. CR is a
// delimiter and only LF counts a line, so the pair needs no joining: CR ends
// the token as LF would have, and LF then counts the line. A pair split
// between two blocks is thus read like any other.
bool AsciiImportReader::feed(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length && !over_; ++i) {
        // Between numbers, blanks and line ends are delimiters that end no
        // token: a run of them is passed over at once (past the limit too,
        // where lines no longer matter).
        if (token_.empty()) {
            i = skipBlanks(bytes, i, length, line_);
            if (i == length) break;
        }
        const uint8_t c = bytes[i];
        if (c == kCtrlZ) {
            over_ = true;
            break;
        }
        if (atLimit_) {
            afterLimit(c);
            continue;
        }
        switch (kClasses[c]) {
            case CharClass::Token:
                if (token_.size() == kMaxTokenLength) {
                    syntaxError();
                    break;
                }
                token_ += static_cast<char>(c);
                break;
            case CharClass::Delimiter:
                if (!token_.empty() && !takeToken()) {
                    syntaxError();
                    break;
                }
                if (c == '\n') ++line_;
                break;
            case CharClass::Other:
                syntaxError();
                break;
        }
    }
    return !over_;
}

ImportResult AsciiImportReader::finish() {
    over_ = true;
    if (failed_) return std::move(result_);
    // A last number without a delimiter behind it counts as well; a number
    // cut off by the limit is never there, since reading stopped at the limit.
    if (!atLimit_ && !token_.empty() && !takeToken()) {
        syntaxError();
        return std::move(result_);
    }
    failed_ = true;

    std::vector<uint8_t>& entry = result_.entry;
    const size_t n = nameLength_;
    size_t count = count_;
    if (choice_.complex && count % 2 != 0) {
        --count;
        entry.resize(entry.size() - varfile::kRealSize);
    }
    result_.numbers = count;
    if ((count == 0 && choice_.shape != ImportShape::List) ||
        (choice_.shape == ImportShape::Matrix && count != limit_)) {
        result_.status = link::status::kDimensionError;
        entry.clear();
        return std::move(result_);
    }

    const size_t dataLength = 2 + varfile::kRealSize * count;
    putWord(entry, 2, dataLength);
    putWord(entry, 6 + n, dataLength);
    const size_t elements = choice_.complex ? count / 2 : count;
    switch (choice_.shape) {
        case ImportShape::List:
            putWord(entry, 8 + n, elements);
            break;
        case ImportShape::Vector:
            entry[8 + n] = 1;
            entry[9 + n] = static_cast<uint8_t>(elements);
            break;
        case ImportShape::Matrix:
            entry[8 + n] = static_cast<uint8_t>(choice_.columns);
            entry[9 + n] = static_cast<uint8_t>(choice_.rows);
            break;
    }
    return std::move(result_);
}

ImportResult parseAsciiImport(const uint8_t* text, size_t length, const ImportChoice& choice,
                              std::string_view name) {
    AsciiImportReader reader(choice, name);
    // The return value is not needed: finish() gives the right result whether reading stopped
    // early or ran out of text.
    reader.feed(text, length);
    return reader.finish();
}

}  // namespace korvex::ascii_import
