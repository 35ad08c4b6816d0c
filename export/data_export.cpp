/*
 * Turns a variable's entry into the bytes of an export file: separated numbers, lines of text or a
 * PNG image. exportVariable reads the entry, settles the format, checks that it fits the type's
 * class and hands the data to the builder for that class; a builder without a result means an
 * invalid file. Numbers are first turned to text and parsed back, and a variable holding one that
 * would change is skipped with a reason. exportNumbers shares the same grid but leaves out that
 * check and returns the texts themselves.
 */
#include "export/data_export.h"

#include <algorithm>
#include <span>

#include "export/png_writer.h"
#include "print/calc_codes.h"
#include "print/detokenizer.h"
#include "print/items_as_text.h"
#include "print/variable_layouts.h"
#include "varfile/real_number.h"

namespace korvex::display_export {

namespace {

namespace vt = varfile::vartype;
using link::LinkStatus;
using Bytes = std::vector<uint8_t>;

constexpr size_t kPictureBitmapBytes = 1008;

// The class decides both which formats a type accepts and which builder makes its file; None has
// neither.
enum class TypeClass : uint8_t { Numbers, Text, Settings, Image, None };

TypeClass classOf(varfile::VarType type) {
    switch (type) {
        case vt::kReal:
        case vt::kComplex:
        case vt::kRealVector:
        case vt::kComplexVector:
        case vt::kRealList:
        case vt::kComplexList:
        case vt::kRealMatrix:
        case vt::kComplexMatrix:
        case vt::kRealConstant:
        case vt::kComplexConstant:
            return TypeClass::Numbers;
        case vt::kEquation:
        case vt::kString:
        case vt::kProgram:
            return TypeClass::Text;
        case vt::kFunctionGdb:
        case vt::kPolarGdb:
        case vt::kParametricGdb:
        case vt::kDiffEquationGdb:
        case vt::kFunctionRange:
        case vt::kPolarRange:
        case vt::kParametricRange:
        case vt::kDiffEquationRange:
        case vt::kZoomRecallRange:
            return TypeClass::Settings;
        case vt::kPicture:
        case vt::kDisplayImage:
            return TypeClass::Image;
        // A type not listed above gets no format, so its data is never read under a wrong layout.
        default:
            return TypeClass::None;
    }
}

bool isComplex(varfile::VarType type) {
    return type == vt::kComplex || type == vt::kComplexVector || type == vt::kComplexList ||
           type == vt::kComplexMatrix || type == vt::kComplexConstant;
}

void appendText(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Plain text separates numbers with a blank. PNG would land there too, but exportFormatFits
// refuses it for numbers.
char separatorOf(ExportFormat format) {
    switch (format) {
        case ExportFormat::Csv:
            return ',';
        case ExportFormat::Tsv:
            return '\t';
        default:
            return ' ';
    }
}

// Numbers, lists, vectors and matrices: rows of `perLine` elements.
struct NumberGrid {
    // Points into the entry's data and owns nothing, so the entry must outlive the grid.
    const uint8_t* elements = nullptr;
    // Counted in elements, a complex number being one, although it holds two reals.
    size_t count = 0;
    size_t perLine = 1;
    size_t extraBytes = 0;  // behind the elements
};

std::optional<NumberGrid> numberGrid(varfile::VarType type, std::span<const uint8_t> data,
                                     bool column) {
    // Element size in bytes; the length check and the leftover count below rest on it.
    const size_t element = isComplex(type) ? varfile::kComplexSize : varfile::kRealSize;
    NumberGrid grid;
    size_t header = 0;
    switch (type) {
        case vt::kReal:
        case vt::kComplex:
        case vt::kRealConstant:
        case vt::kComplexConstant:
            grid.count = 1;
            break;
        case vt::kRealList:
        case vt::kComplexList:
            if (data.size() < 2) return std::nullopt;
            header = 2;
            // The length is stored low byte first: 03 01 means 3 + 256 = 259 elements.
            grid.count = static_cast<size_t>(data[0] | (data[1] << 8));
            // As a column, every element has a line of its own; otherwise the whole list is one
            // line. An empty list not written as a column leaves 0 here, which numbersFile must
            // cope with.
            grid.perLine = column ? 1 : grid.count;
            break;
        case vt::kRealVector:
        case vt::kComplexVector:
            if (data.size() < 2) return std::nullopt;
            header = 2;
            // A vector's length is its second byte alone; the first is not used.
            grid.count = data[1];
            grid.perLine = column ? 1 : grid.count;
            break;
        default:  // matrices: the columns, then the rows
            if (data.size() < 2) return std::nullopt;
            header = 2;
            grid.perLine = data[0];
            // With 3 columns and 2 rows this is 6 elements, 3 to a line. The column option has no
            // effect on a matrix.
            grid.count = static_cast<size_t>(data[0]) * data[1];
            break;
    }
    // The subtraction cannot wrap, because the cases with a header have already checked that its 2
    // bytes are there.
    if (data.size() - header < grid.count * element) return std::nullopt;
    grid.elements = data.data() + header;
    // Leftover bytes are counted, not refused: exportNumbers accepts them, while exportVariable
    // skips the variable.
    grid.extraBytes = data.size() - header - grid.count * element;
    return grid;
}

// Why the import would not turn a real's text back into its bytes, or null
// when it would. Flag bits other than the sign are not compared, nor the sign
// of a zero.
const char* realNotGivenBack(const uint8_t* real) {
    // Uses the very function that writes the file, so the test covers the text a user would
    // import.
    const std::optional<varfile::Real> back = varfile::parseReal(exportRealText(real));
    if (back) {
        // Comparison starts at the second byte, which leaves the flag byte out and lets a zero of
        // either sign count as zero.
        const bool zero =
            std::equal(back->begin() + 1, back->end(), varfile::kZeroReal.begin() + 1);
        // The exclusive or leaves the sign bit set only where the two signs differ.
        const bool signKept = zero || ((real[0] ^ (*back)[0]) & varfile::kNegativeFlag) == 0;
        if (signKept && std::equal(back->begin() + 1, back->end(), real + 1)) return nullptr;
    }
    // From here on the number is known not to survive, and the tests just choose the reason.
    const uint8_t* digits = real + 3;
    const uint8_t* end = real + varfile::kRealSize;
    // Every byte holds two decimal digits, one in each half: 0x1A fails because its low half is
    // 10.
    if (std::any_of(digits, end, [](uint8_t b) { return (b >> 4) > 9 || (b & 0x0F) > 9; }))
        return "a number holds a digit above 9, which import does not read";
    const int exponent = static_cast<int>(real[1] | (real[2] << 8)) - varfile::kExponentBias;
    // Asked before the exponent's range, so that a zero with an extreme exponent is reported as a
    // zero.
    if (std::all_of(digits, end, [](uint8_t b) { return b == 0; }))
        return "a zero with another exponent than the one import gives it";
    if (exponent < varfile::kMinExponent || exponent > varfile::kMaxExponent)
        return "a number's exponent is beyond 999, which import does not read";
    return "a number's first digit is 0 in a value that is not zero, which import gives back "
           "in another form";
}

// Why the import would not give back a grid's numbers, or null.
const char* gridNotGivenBack(varfile::VarType type, const NumberGrid& grid) {
    if (grid.extraBytes != 0)
        return "its data hold bytes behind its elements, which import would not give back";
    // Both halves of a complex number are checked as reals of their own: 3 complex elements mean 6
    // checks. The first failure gives the reason for the whole variable.
    const size_t reals = grid.count * (isComplex(type) ? 2 : 1);
    for (size_t i = 0; i < reals; ++i) {
        if (const char* why = realNotGivenBack(grid.elements + i * varfile::kRealSize)) return why;
    }
    return nullptr;
}

// Writes the elements in stored order and ends a line after every perLine of them. Six reals with
// 3 to a line give a,b,c and d,e,f as CSV.
Bytes numbersFile(varfile::VarType type, const NumberGrid& grid, ExportFormat format) {
    const bool complex = isComplex(type);
    const size_t element = complex ? varfile::kComplexSize : varfile::kRealSize;
    const char separator = separatorOf(format);
    Bytes out;
    // An empty list or vector is one empty line, which reads back as nothing.
    if (grid.count == 0) out.push_back('\n');
    for (size_t i = 0; i < grid.count; ++i) {
        const uint8_t* value = grid.elements + i * element;
        appendText(out, exportRealText(value));
        if (complex) {
            // A complex number takes two fields with the ordinary separator between them, so a row
            // of 2 complex numbers has 4 fields.
            out.push_back(static_cast<uint8_t>(separator));
            appendText(out, exportRealText(value + varfile::kRealSize));
        }
        // The test for 0 comes first, since a remainder by zero is undefined.
        const bool lineEnds = grid.perLine == 0 || (i + 1) % grid.perLine == 0;
        // The last element closes its line even when the line is not full.
        out.push_back(lineEnds || i + 1 == grid.count ? '\n' : static_cast<uint8_t>(separator));
    }
    return out;
}

// Calculator text, one line for each line break marker's line.
Bytes linesFile(std::span<const uint8_t> text, const print::CalcTextEncoding& encoding) {
    Bytes out;
    std::string line;
    size_t start = 0;
    // Runs one step past the end so that the last line is written too. Empty text therefore gives
    // one empty line, and a line break at the very end gives an empty line after it.
    for (size_t i = 0; i <= text.size(); ++i) {
        // The bound is tested first, which keeps the extra step from reading behind the text.
        if (i < text.size() && text[i] != print::calc::kLineBreak) continue;
        line.clear();
        encoding.append(line, text.data() + start, i - start);
        appendText(out, line);
        out.push_back('\n');
        start = i + 1;
    }
    return out;
}

// The 16-bit length m and the m bytes behind it.
std::optional<std::span<const uint8_t>> countedBytes(std::span<const uint8_t> data) {
    if (data.size() < 2) return std::nullopt;
    const size_t m = static_cast<size_t>(data[0] | (data[1] << 8));
    // Compared with the size less 2, which the check above keeps from wrapping. Bytes behind the m
    // counted ones are accepted and ignored.
    if (m > data.size() - 2) return std::nullopt;
    return data.subspan(2, m);
}

std::optional<Bytes> textFile(varfile::VarType type, std::span<const uint8_t> data,
                              const print::CalcTextEncoding& encoding) {
    const auto content = countedBytes(data);
    if (!content) return std::nullopt;
    if (type == vt::kString) {
        // A string has no line structure of its own: its characters as they are.
        std::string text;
        encoding.append(text, content->data(), content->size());
        Bytes out(text.begin(), text.end());
        out.push_back('\n');
        return out;
    }
    std::vector<uint8_t> text;
    // Empty content skips the look at its first byte and ends as a single line end.
    if (!content->empty()) {
        // The leading zero is a mark and not part of the text, so it is left off. An equation is
        // not tested for it and goes to the detokenizer as it is.
        if (type == vt::kProgram && (*content)[0] == 0) {
            text.assign(content->begin() + 1, content->end());  // a program kept as plain text
        } else {
            text = print::detokenize(content->data(), content->data() + content->size());
        }
    }
    return linesFile(text, encoding);
}

std::optional<Bytes> settingsFile(const print::EntryView& entry,
                                  const print::CalcTextEncoding& encoding) {
    print::PrintItems items;
    if (print::layoutEntry(entry, items) != link::status::kDone) return std::nullopt;
    // Blank lines at the end are dropped from the layout, while those between items stay.
    while (!items.empty() && items.back().kind == print::PrintItem::Kind::BlankLine) {
        items.pop_back();
    }
    const std::string text = print::itemsAsText(items, encoding);
    return Bytes(text.begin(), text.end());
}

// A picture's rows follow its 2-byte size; a display image is its rows.
std::optional<std::span<const uint8_t>> bitmapOf(varfile::VarType type,
                                                 std::span<const uint8_t> data) {
    if (type == vt::kPicture) {
        // Data longer than needed is accepted, and the span is cut to the bitmap's own length.
        if (data.size() < 2 + kPictureBitmapBytes) return std::nullopt;
        return data.subspan(2, kPictureBitmapBytes);
    }
    if (data.size() < kDisplayImageBytes) return std::nullopt;
    return data.first(kDisplayImageBytes);
}

std::optional<Bytes> imageFile(varfile::VarType type, std::span<const uint8_t> data, int scale) {
    const std::optional<std::span<const uint8_t>> rows = bitmapOf(type, data);
    if (!rows) return std::nullopt;
    Bytes png = pngFromBitmap(*rows, scale);
    // An empty result from the PNG writer counts as a failure, so no empty file is handed on.
    if (png.empty()) return std::nullopt;
    return png;
}

}  // namespace

// The span is a view into the entry and not a copy, so keep the entry's bytes alive while the rows
// are in use.
std::optional<std::span<const uint8_t>> imageRows(const uint8_t* entry, size_t available) {
    const std::optional<print::EntryView> view = print::readEntry(entry, available);
    if (!view || classOf(view->type) != TypeClass::Image) return std::nullopt;
    return bitmapOf(view->type, view->data);
}

std::optional<ExportFormat> exportFormatNamed(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "csv") return ExportFormat::Csv;
    if (lower == "tsv") return ExportFormat::Tsv;
    if (lower == "txt") return ExportFormat::Txt;
    if (lower == "png") return ExportFormat::Png;
    return std::nullopt;
}

std::string_view exportExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Csv:
            return ".csv";
        case ExportFormat::Tsv:
            return ".tsv";
        case ExportFormat::Txt:
            return ".txt";
        case ExportFormat::Png:
            return ".png";
    }
    return "";
}

// Keep in step with exportFormatFits: a default it refused would make exportVariable skip the type
// whenever no format is given.
std::optional<ExportFormat> defaultExportFormat(varfile::VarType type) {
    switch (classOf(type)) {
        case TypeClass::Numbers:
            return ExportFormat::Csv;
        case TypeClass::Text:
        case TypeClass::Settings:
            return ExportFormat::Txt;
        case TypeClass::Image:
            return ExportFormat::Png;
        case TypeClass::None:
            break;
    }
    return std::nullopt;
}

bool exportFormatFits(varfile::VarType type, ExportFormat format) {
    switch (classOf(type)) {
        case TypeClass::Numbers:
            return format != ExportFormat::Png;
        case TypeClass::Text:
        case TypeClass::Settings:
            return format == ExportFormat::Txt;
        case TypeClass::Image:
            return format == ExportFormat::Png;
        case TypeClass::None:
            break;
    }
    return false;
}

// Writes the sign, 14 digits with a point after the first, and the exponent. Digit bytes 12 34
// followed by zeros, a stored exponent 2 above the bias and the sign bit set give
// -1.2340000000000E+2, that is -123.4.
std::string exportRealText(const uint8_t* real) {
    // Looks at the first two digits alone and drops the sign, so a zero with its sign bit set is
    // plain 0.
    if (real[3] == 0) return "0";
    std::string text;
    if ((real[0] & varfile::kNegativeFlag) != 0) text += '-';
    for (size_t i = 0; i < 14; ++i) {
        const uint8_t byte = real[3 + i / 2];
        // Even positions take the high half of a byte and odd ones the low half: i = 2 and i = 3
        // both read real[4].
        const uint8_t digit = (i % 2 == 0) ? static_cast<uint8_t>(byte >> 4) : (byte & 0x0F);
        // Gives up the whole number, sign and earlier digits included, since such a half byte has
        // no decimal character.
        if (digit > 9) return "NAN";
        text += static_cast<char>('0' + digit);
        if (i == 0) text += '.';
    }
    // Stored low byte first with a bias added; taking the bias off gives the power of ten.
    const int exponent = static_cast<int>(real[1] | (real[2] << 8)) - varfile::kExponentBias;
    text += exponent < 0 ? "E-" : "E+";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
}

std::optional<ExportedNumbers> exportNumbers(const uint8_t* entry, size_t available) {
    const std::optional<print::EntryView> view = print::readEntry(entry, available);
    if (!view || classOf(view->type) != TypeClass::Numbers) return std::nullopt;
    // The column flag does not matter here, because perLine is read for matrices alone and they
    // ignore it.
    const auto grid = numberGrid(view->type, view->data, false);
    if (!grid) return std::nullopt;
    ExportedNumbers numbers;
    numbers.complex = isComplex(view->type);
    switch (view->type) {
        case vt::kReal:
        case vt::kComplex:
        case vt::kRealConstant:
        case vt::kComplexConstant:
            numbers.shape = ExportedNumbers::Shape::Number;
            break;
        case vt::kRealMatrix:
        case vt::kComplexMatrix:
            numbers.shape = ExportedNumbers::Shape::Rows;
            numbers.columns = grid->perLine;
            break;
        default:
            numbers.shape = ExportedNumbers::Shape::Row;
            break;
    }
    const size_t parts = numbers.complex ? 2 : 1;
    // The texts come out flat, real part before imaginary part: a complex matrix of 2 by 2 gives 8
    // of them, with columns still 2.
    for (size_t i = 0; i < grid->count * parts; ++i) {
        numbers.texts.push_back(exportRealText(grid->elements + i * varfile::kRealSize));
    }
    return numbers;
}

ExportedVariable exportVariable(const uint8_t* entry, size_t available,
                                const ExportOptions& options) {
    ExportedVariable result;
    const std::optional<print::EntryView> view = print::readEntry(entry, available);
    if (!view) {
        result.status = link::status::kInvalidFile;
        return result;
    }
    const std::optional<ExportFormat> format =
        options.format ? options.format : defaultExportFormat(view->type);
    // Set before the check below, so a skipped result still tells which format was tried.
    if (format) result.format = *format;
    // Skipped without a reason means that type and format do not go together; the skip further
    // down for numbers does set one.
    if (!format || !exportFormatFits(view->type, *format)) {
        result.status = link::status::kSkipped;
        return result;
    }
    const print::CalcTextEncoding& encoding =
        options.encoding != nullptr ? *options.encoding : print::CalcTextEncoding::utf8();
    std::optional<Bytes> bytes;
    switch (classOf(view->type)) {
        case TypeClass::Numbers: {
            const auto grid = numberGrid(view->type, view->data, options.column);
            // Leaves the switch with bytes still unset, which the check after it turns into an
            // invalid file.
            if (!grid) break;
            // One number that would change holds back the whole variable, so no partial file is
            // made.
            if (const char* why = gridNotGivenBack(view->type, *grid)) {
                result.status = link::status::kSkipped;
                result.reason = why;
                return result;
            }
            bytes = numbersFile(view->type, *grid, *format);
            break;
        }
        case TypeClass::Text:
            bytes = textFile(view->type, view->data, encoding);
            break;
        case TypeClass::Settings:
            bytes = settingsFile(*view, encoding);
            break;
        case TypeClass::Image:
            bytes = imageFile(view->type, view->data, options.scale);
            break;
        case TypeClass::None:
            break;
    }
    if (!bytes) {
        result.status = link::status::kInvalidFile;
        return result;
    }
    result.bytes = std::move(*bytes);
    return result;
}

}  // namespace korvex::display_export
