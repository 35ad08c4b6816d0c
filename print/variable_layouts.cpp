/*
 * Turns the bytes of calculator variable entries into print items: text lines, or image items for
 * pictures and screen images. readEntry checks an entry's lengths and cuts it into type, name and
 * data; layoutEntry picks the layout by type and appends the items to the caller's output only
 * when the layout succeeds. layoutVariable does this for one entry, layoutDataSection for a chain
 * of them. Lists, vectors and matrices share elementText, which formats one element, and
 * wrapBefore, which breaks the line ahead of an element that would not fit. No state is kept
 * between calls.
 */
#include "print/variable_layouts.h"

#include <algorithm>
#include <string>

#include "print/detokenizer.h"
#include "print/graph_layouts.h"
#include "print/layout_reader.h"
#include "print/number_format.h"
#include "print/print_line.h"
#include "print/program_layout.h"

namespace korvex::print {

namespace {

using link::LinkStatus;
using link::status::kDone;
using link::status::kInvalidFile;
namespace vt = varfile::vartype;

// A complex element is two of these reals back to back, real part first, so its imaginary part
// starts at byte 10.
constexpr size_t kRealBytes = 10;
constexpr size_t kComplexBytes = 20;
constexpr size_t kPictureBytes = kPictureRows * kImageRowBytes;          // 1008
constexpr size_t kScreenImageBytes = kScreenImageRows * kImageRowBytes;  // 1024

// Wrap limits of the element layouts: an element that would make the line
// longer than this goes to the next line. The last element leaves room for
// its closing bracket(s).
constexpr size_t kElementLimit = 74;
// The last element of a list, vector or matrix row is followed by a space and one bracket: 72 + 2
// = 74.
constexpr size_t kLastElementLimit = 72;
// The last element of a matrix is followed by " ]" for its row and " ]" for the matrix: 70 + 4 =
// 74.
constexpr size_t kLastMatrixElementLimit = 70;

// A type not named here counts as real, so elementBytes gives it 10 bytes; a new complex type must
// be added here or its elements are read at half their size.
bool isComplexType(varfile::VarType type) {
    return type == vt::kComplex || type == vt::kComplexConstant || type == vt::kComplexVector ||
           type == vt::kComplexList || type == vt::kComplexMatrix;
}

size_t elementBytes(varfile::VarType type) {
    return isComplexType(type) ? kComplexBytes : kRealBytes;
}

// Low byte first: the bytes 0C 00 give 12. Reading byte by byte also lets a word start at an odd
// address. The caller has checked that both bytes are there.
uint16_t wordAt(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The text of one element, held in place: " (", two reals, "," and ")" at
// the most, and the " ]" a matrix puts behind its last element.
struct ElementText {
    // Only the first count codes are meaningful. add does not test for room, so a longer element
    // format needs a larger array.
    uint8_t codes[2 + 2 * kMaxRealText + 2 + 2];
    size_t count = 0;

    size_t size() const { return count; }
    void add(std::string_view text) {
        for (char c : text) codes[count++] = static_cast<uint8_t>(c);
    }
    // The span points into this object and shows the next element once elementText has refilled
    // it, so append it to the line first.
    std::span<const uint8_t> view() const { return {codes, count}; }
};

// " " and the real, or " (" real part "," imaginary part ")", in place of
// what text held.
void elementText(const uint8_t* element, bool complex, ElementText& text) {
    RealText real;
    // Resetting the count is enough to drop the previous element, since view() ends at count.
    text.count = 0;
    formatRealInto(element, real);
    if (complex) {
        text.add(" (");
        text.add(real.view());
        text.add(",");
        formatRealInto(element + kRealBytes, real);
        text.add(real.view());
        text.add(")");
    } else {
        text.add(" ");
        text.add(real.view());
    }
}

// Starts a continuation line when the element would pass `limit`.
void wrapBefore(CalcLine& line, const ElementText& element, size_t limit, size_t indent,
                PrintItems& out) {
    // An element that ends exactly at the limit stays: with limit 74, a line of 70 takes an
    // element of 4, while a line of 71 is printed first and the element opens the next line.
    if (line.size() + element.size() > limit) {
        out.push_back(lineItem(std::move(line)));
        // One allocation for the whole continuation line.
        line.reserve(kElementLimit + kComplexBytes);
        // The line was moved from, so its contents are unspecified until assign sets them to
        // exactly the indent.
        line.assign(indent, ' ');
    }
}

// Lists and vectors share one layout; only the brackets differ.
void layoutElements(CalcLine line, std::span<const uint8_t> elements, size_t count, bool complex,
                    char closing, PrintItems& out) {
    // Expects elements to hold count * step bytes, which the callers make sure of with
    // reader.take.
    const size_t step = complex ? kComplexBytes : kRealBytes;
    constexpr size_t kIndent = 12;
    ElementText element;
    // The line is handed out only together with the last element, so a count of 0 would lose it;
    // callers deal with empty data themselves.
    for (size_t k = 0; k < count; ++k) {
        elementText(elements.data() + k * step, complex, element);
        if (k + 1 == count) {
            wrapBefore(line, element, kLastElementLimit, kIndent, out);
            appendText(line, element.view());
            line.push_back(' ');
            line.push_back(static_cast<uint8_t>(closing));
            out.push_back(lineItem(std::move(line)));
            return;
        }
        wrapBefore(line, element, kElementLimit, kIndent, out);
        appendText(line, element.view());
    }
}

}  // namespace

// H counts from offset 2, behind its own word. With H = 12 and D = 10 the second copy of D is at
// 14, the data start at 16 and the size is 26. The first copy of D is not looked at. The view
// points into the caller's buffer, which must outlive it.
std::optional<EntryView> readEntry(const uint8_t* entry, size_t available) {
    if (entry == nullptr || available < 4) return std::nullopt;
    const size_t h = wordAt(entry);
    // Each test subtracts only what earlier tests have shown to be available, so the unsigned
    // differences cannot wrap. H of at least 3 also guarantees that the type byte lies inside the
    // header.
    if (h < 3 || available - 4 < h) return std::nullopt;
    const size_t d = wordAt(entry + 2 + h);
    if (available - 4 - h < d) return std::nullopt;
    EntryView view;
    view.type = entry[4];
    if (h >= 4) {
        // The stored name length is cut to what the header has room for, H - 4, so that a too
        // large value cannot run the name into the length word and data behind it.
        const size_t count = std::min<size_t>({entry[5], kMaxPrintedName, h - 4});
        view.name = std::span<const uint8_t>(entry + 6, count);
    }
    view.data = std::span<const uint8_t>(entry + 4 + h, d);
    view.size = h + d + 4;
    return view;
}

// One line: the name over a blank prefix and the value from column 10, where a complex value has
// its opening bracket. Bytes behind the value are ignored.
LinkStatus layoutScalar(varfile::VarType type, std::span<const uint8_t> name,
                        std::span<const uint8_t> data, PrintItems& out) {
    const bool complex = isComplexType(type);
    if (data.size() < elementBytes(type)) return kInvalidFile;
    CalcLine line = calcLine(complex ? "          (" : "          ");
    putName(line, name);
    appendText(line, formatReal(data.data()));
    if (complex) {
        appendText(line, ",");
        appendText(line, formatReal(data.data() + kRealBytes));
        appendText(line, ")");
    }
    out.push_back(lineItem(std::move(line)));
    return kDone;
}

// The data are a 16-bit count and then the elements, 10 or 20 bytes each: 3 complex elements need
// 2 + 60 bytes. All of them are checked to be there before a line is made.
LinkStatus layoutList(varfile::VarType type, std::span<const uint8_t> name,
                      std::span<const uint8_t> data, PrintItems& out) {
    LayoutReader reader(data);
    const auto count = reader.word();
    if (!count) return kInvalidFile;
    const auto elements = reader.take(*count * elementBytes(type));
    if (!elements) return kInvalidFile;
    CalcLine line = calcLine("          {");
    putName(line, name);
    // layoutElements would print nothing for a count of 0, so the empty list gets its closing
    // brace here.
    if (*count == 0) {
        appendText(line, " }");
        out.push_back(lineItem(std::move(line)));
        return kDone;
    }
    layoutElements(std::move(line), *elements, *count, isComplexType(type), '}', out);
    return kDone;
}

LinkStatus layoutVector(varfile::VarType type, std::span<const uint8_t> name,
                        std::span<const uint8_t> data, PrintItems& out) {
    LayoutReader reader(data);
    // This byte has to be present, but its value plays no part; the element count is in the second
    // byte.
    const auto unused = reader.byte();
    const auto count = reader.byte();
    if (!unused || !count) return kInvalidFile;
    const auto elements = reader.take(*count * elementBytes(type));
    if (!elements) return kInvalidFile;
    // A vector without elements prints nothing but its blank line.
    if (*count == 0) return kDone;
    CalcLine line = calcLine("          [");
    putName(line, name);
    layoutElements(std::move(line), *elements, *count, isComplexType(type), ']', out);
    return kDone;
}

// The column count comes before the row count, and the elements follow row by row. If either count
// is 0 the loops add no line, yet the result is kDone.
LinkStatus layoutMatrix(varfile::VarType type, std::span<const uint8_t> name,
                        std::span<const uint8_t> data, PrintItems& out) {
    LayoutReader reader(data);
    const auto columns = reader.byte();
    const auto rows = reader.byte();
    if (!columns || !rows) return kInvalidFile;
    const bool complex = isComplexType(type);
    const size_t step = elementBytes(type);
    const auto elements = reader.take(size_t{*rows} * *columns * step);
    if (!elements) return kInvalidFile;
    constexpr size_t kIndent = 13;

    // Both this prefix and the one for later rows are 13 columns wide, the same as kIndent, so
    // elements start in the same column on first, later and continuation lines.
    CalcLine line = calcLine("          [ [");
    putName(line, name);
    ElementText element;
    for (size_t i = 0; i < *rows; ++i) {
        for (size_t j = 0; j < *columns; ++j) {
            // With 3 columns of reals, row 1 and column 2 (both from 0) give index 1 * 3 + 2 = 5,
            // byte 50.
            elementText(elements->data() + (i * *columns + j) * step, complex, element);
            const bool lastColumn = j + 1 == *columns;
            if (lastColumn && i + 1 == *rows) {
                wrapBefore(line, element, kLastMatrixElementLimit, kIndent, out);
                // Added after the wrap test, because kLastMatrixElementLimit already leaves room
                // for both brackets.
                element.add(" ]");
                appendText(line, element.view());
                appendText(line, " ]");
                out.push_back(lineItem(std::move(line)));
            } else if (lastColumn) {
                wrapBefore(line, element, kLastElementLimit, kIndent, out);
                appendText(line, element.view());
                appendText(line, " ]");
                out.push_back(lineItem(std::move(line)));
            } else {
                wrapBefore(line, element, kElementLimit, kIndent, out);
                appendText(line, element.view());
            }
        }
        // The line was moved into the output at the end of the row, so the next row needs a new
        // one.
        line = calcLine("            [");
    }
    return kDone;
}

// The first line holds up to 65 characters, in columns 10 to 74; a continuation line holds 66,
// because it starts at column 9, under the opening quote.
LinkStatus layoutString(std::span<const uint8_t> name, std::span<const uint8_t> data,
                        PrintItems& out) {
    LayoutReader reader(data);
    const auto length = reader.word();
    if (!length) return kInvalidFile;
    const auto text = reader.take(*length);
    if (!text) return kInvalidFile;
    constexpr size_t kQuoteColumn = 9;

    CalcLine line = calcLine("          ");
    putName(line, name);
    line[kQuoteColumn] = '"';
    line.resize(kTextLineWidth, ' ');
    size_t col = kQuoteColumn + 1;
    for (const uint8_t ch : *text) {
        line[col++] = ch;
        if (col == kTextLineWidth) {
            // The line is copied here rather than moved, since the full-width buffer is used again
            // for the next line.
            out.push_back(lineItem(line));
            std::fill(line.begin(), line.end(), ' ');
            col = kQuoteColumn;
        }
    }
    // A full line resets col, so there is always a free column for the quote. A string of exactly
    // 65 characters gets its closing quote alone on a second line.
    line[col++] = '"';
    line.resize(col);
    out.push_back(lineItem(std::move(line)));
    return kDone;
}

// The data are a 16-bit length and that many token bytes. An equation without tokens still prints
// its name and "=", as printTokenText always puts out its last line.
LinkStatus layoutEquation(std::span<const uint8_t> name, std::span<const uint8_t> data,
                          PrintItems& out) {
    LayoutReader reader(data);
    const auto length = reader.word();
    if (!length) return kInvalidFile;
    const auto tokens = reader.take(*length);
    if (!tokens) return kInvalidFile;
    std::vector<uint8_t> text;
    if (!tokens->empty()) text = detokenize(tokens->data(), tokens->data() + tokens->size());
    CalcLine prefix = calcLine("        = ");
    putName(prefix, name);
    printTokenText(std::move(prefix), text, out);
    return kDone;
}

LinkStatus layoutPicture(std::span<const uint8_t> name, std::span<const uint8_t> data,
                         PrintItems& out) {
    LayoutReader reader(data);
    // Two bytes ahead of the bitmap must be present but are not used.
    if (!reader.skip(2)) return kInvalidFile;
    const auto bitmap = reader.take(kPictureBytes);
    if (!bitmap) return kInvalidFile;
    PrintItem item;
    item.kind = PrintItem::Kind::Image;
    item.codes = calcLine("        ");
    putName(item.codes, name);
    item.image.assign(bitmap->begin(), bitmap->end());
    item.fullScreen = false;
    item.needsPageRoom = true;
    out.push_back(std::move(item));
    return kDone;
}

LinkStatus layoutDisplayImage(std::span<const uint8_t> data, PrintItems& out) {
    // The bitmap starts at the first data byte, with no length word, and anything beyond 1024
    // bytes is ignored.
    if (data.size() < kScreenImageBytes) return kInvalidFile;
    PrintItem item;
    item.kind = PrintItem::Kind::Image;
    item.codes = calcLine("PrtScrn");
    item.image.assign(data.begin(), data.begin() + kScreenImageBytes);
    item.fullScreen = true;
    item.needsPageRoom = false;
    out.push_back(std::move(item));
    return kDone;
}

LinkStatus layoutEntry(const EntryView& entry, PrintItems& out) {
    // Items are gathered here first, so a layout that fails leaves out as it was.
    PrintItems items;
    LinkStatus result = kInvalidFile;
    bool blankLine = true;
    switch (entry.type) {
        case vt::kReal:
        case vt::kComplex:
        case vt::kRealConstant:
        case vt::kComplexConstant:
            result = layoutScalar(entry.type, entry.name, entry.data, items);
            break;
        case vt::kRealList:
        case vt::kComplexList:
            result = layoutList(entry.type, entry.name, entry.data, items);
            break;
        case vt::kRealVector:
        case vt::kComplexVector:
            result = layoutVector(entry.type, entry.name, entry.data, items);
            break;
        case vt::kRealMatrix:
        case vt::kComplexMatrix:
            result = layoutMatrix(entry.type, entry.name, entry.data, items);
            break;
        case vt::kString:
            result = layoutString(entry.name, entry.data, items);
            break;
        case vt::kEquation:
            result = layoutEquation(entry.name, entry.data, items);
            break;
        case vt::kProgram:
            result = printProgram(entry.name, entry.data, items);
            break;
        case vt::kFunctionGdb:
        case vt::kPolarGdb:
        case vt::kParametricGdb:
        case vt::kDiffEquationGdb:
            result = layoutGraphDatabase(entry.type, entry.name, entry.data, items);
            blankLine = false;
            break;
        case vt::kPicture:
            result = layoutPicture(entry.name, entry.data, items);
            blankLine = false;
            break;
        case vt::kDisplayImage:
            result = layoutDisplayImage(entry.data, items);
            blankLine = false;
            break;
        case vt::kFunctionRange:
        case vt::kPolarRange:
        case vt::kParametricRange:
        case vt::kDiffEquationRange:
        case vt::kZoomRecallRange:
            result = layoutRange(entry.type, entry.data, items);
            break;
        default:
            return kInvalidFile;
    }
    if (result != kDone) return result;
    // An empty vector has no items of its own, so this blank line is all that it adds.
    if (blankLine) items.push_back(blankLineItem());
    out.insert(out.end(), std::make_move_iterator(items.begin()),
               std::make_move_iterator(items.end()));
    return kDone;
}

LinkStatus layoutVariable(const uint8_t* entry, size_t available, PrintItems& out) {
    const auto view = readEntry(entry, available);
    if (!view) return kInvalidFile;
    return layoutEntry(*view, out);
}

LinkStatus layoutDataSection(const uint8_t* data, size_t n, std::vector<VariableLayout>& out) {
    size_t offset = 0;
    while (offset < n) {
        // readEntry accepts only entries that fit in n - offset, so offset never passes n, and an
        // entry is at least 7 bytes, so the loop always advances. Stray bytes behind the last
        // entry are read as another entry and end in kInvalidFile.
        const auto view = readEntry(data + offset, n - offset);
        if (!view) return kInvalidFile;
        VariableLayout variable;
        variable.offset = offset;
        variable.size = view->size;
        variable.type = view->type;
        const LinkStatus result = layoutEntry(*view, variable.items);
        if (result != kDone) return result;
        out.push_back(std::move(variable));
        offset += view->size;
    }
    return kDone;
}

}  // namespace korvex::print
