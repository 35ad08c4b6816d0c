/*
 * Turns stored graph databases and ranges into lines of calculator text. Two table functions
 * describe each type: the order its reals are stored in, the order they are printed in, and its
 * labels. Both layout functions walk the printed order, find each real through settingOffset() and
 * format it with printSettingLine(). They check the size of the data before they add the first
 * line, so a failure leaves the output as it was. Graph databases also hold functions, whose token
 * streams go through detokenize() before they are printed.
 */
#include "print/graph_layouts.h"

#include <string>
#include <vector>

#include "print/detokenizer.h"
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
using namespace setting;

constexpr size_t kRealBytes = 10;
constexpr size_t kFlagsOffset = 2;
constexpr size_t kSettingsOffset = 3;
constexpr uint8_t kNoInitialValue = 0xFF;

// Per mode: the stored order of the settings, the order they are printed in,
// the title and the function line prefixes.
struct GdbMode {
    std::vector<size_t> stored;
    std::vector<size_t> printed;
    std::string_view title;
    std::string_view prefix;
    std::string_view secondPrefix;  // parametric: the y(t) line
};

// The rows are indexed by the value of GraphMode, without a bounds check, so they must stay in the
// order of that enum. The two orders differ only for differential equations: difTol is stored
// first but printed last, and tPlot is stored second but printed after tStep.
const GdbMode& gdbMode(GraphMode mode) {
    static const GdbMode kModes[] = {
        {{kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         {kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         "         Func Graph Database",
         "         y",
         {}},
        {{kThetaMin, kThetaMax, kThetaStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         {kThetaMin, kThetaMax, kThetaStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         "         Pol Graph Database",
         "         r",
         {}},
        {{kTMin, kTMax, kTStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         {kTMin, kTMax, kTStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         "         Param Graph Database",
         "         xt",
         "         yt"},
        {{kDifTol, kTPlot, kTMin, kTMax, kTStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         {kTMin, kTMax, kTStep, kTPlot, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl, kDifTol},
         "         DifEq Graph Database",
         "         Q'",
         {}},
    };
    return kModes[static_cast<size_t>(mode)];
}

struct RangeKind {
    std::string_view label;
    size_t firstOffset;  // of the first real
    std::vector<size_t> stored;
    std::vector<size_t> printed;
    // layoutRange() checks the data against this number alone, so it must reach at least the end
    // of the last real: Pol needs 3 + 9 * 10 = 93, ZRCL 2 + 13 * 10 = 132.
    size_t bytes;  // read in all
};

const RangeKind* rangeKind(varfile::VarType type) {
    static const RangeKind kRanges[] = {
        {"Func",
         3,
         {kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         {kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         83},
        {"Pol",
         3,
         {kThetaMin, kThetaMax, kThetaStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         {kThetaMin, kThetaMax, kThetaStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         93},
        {"Param",
         3,
         {kTMin, kTMax, kTStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         {kTMin, kTMax, kTStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         93},
        {"DifEq",
         3,
         {kDifTol, kTPlot, kTMin, kTMax, kTStep, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl},
         {kTMin, kTMax, kTStep, kTPlot, kXMin, kXMax, kXScl, kYMin, kYMax, kYScl, kDifTol},
         115},
        {"ZRCL",
         2,
         {kThetaMin, kThetaMax, kThetaStep, kTPlot, kTMin, kTMax, kTStep, kXMin, kXMax, kXScl,
          kYMin, kYMax, kYScl},
         {kThetaMin, kThetaMax, kThetaStep, kTMin, kTMax, kTStep, kTPlot, kXMin, kXMax, kXScl,
          kYMin, kYMax, kYScl},
         132},
    };
    // The rows follow the type numbers without gaps, so type 25 gives index 2, Param. A type
    // outside the five gets a null pointer, which the caller must test.
    if (type < vt::kFunctionRange || type > vt::kZoomRecallRange) return nullptr;
    return &kRanges[type - vt::kFunctionRange];
}

// The offset of setting `index` inside a layout whose reals start at `first`
// in the order `stored`.
size_t settingOffset(const std::vector<size_t>& stored, size_t first, size_t index) {
    for (size_t k = 0; k < stored.size(); ++k) {
        if (stored[k] == index) return first + k * kRealBytes;
    }
    return first;  // not reached: every printed setting is stored
}

// One stored function: its identifier and its token bytes (two streams for a
// parametric entry), and for differential equations the initial value.
struct GdbFunction {
    uint8_t id = 0;
    // The spans own no bytes, so an entry must not outlive the data it was read from.
    std::span<const uint8_t> tokens;
    std::span<const uint8_t> secondTokens;
    std::span<const uint8_t> initialValue;
};

// A stream is stored as a length word and then that many bytes. Each call moves the reader on, so
// the calls must follow the order of the stored fields.
std::optional<std::span<const uint8_t>> readTokens(LayoutReader& reader) {
    const auto length = reader.word();
    if (!length) return std::nullopt;
    return reader.take(*length);
}

// The low seven bits of the identifier are the function number and bit 7 is the selection mark.
// With the prefix "y", 0x83 gives y3 and the inverse equals sign 0x7F, while 0x03 gives y3 and a
// plain "=". Without showSelection the sign is plain for both.
CalcLine functionPrefix(std::string_view prefix, uint8_t id, bool showSelection) {
    CalcLine line = calcLine(prefix);
    appendText(line, std::to_string(id & 0x7F));
    line.push_back((showSelection && (id & 0x80) != 0) ? 0x7F : static_cast<uint8_t>('='));
    return line;
}

void printFunction(std::string_view prefix, uint8_t id, std::span<const uint8_t> tokens,
                   PrintItems& out) {
    std::vector<uint8_t> text;
    // A function without tokens keeps an empty text, and its prefix is still passed on to be
    // printed.
    if (!tokens.empty()) text = detokenize(tokens.data(), tokens.data() + tokens.size());
    printTokenText(functionPrefix(prefix, id, true), text, out);
}

void printLabel(std::string_view text, PrintItems& out) {
    out.push_back(lineItem(calcLine(text)));
}

}  // namespace

// Theta is one calculator code, so it counts as one column: 9 spaces, the 4 characters of the name
// and 3 spaces make 16. It is a macro because only literals join by standing side by side.
#define THT "\xC1"
// The entries must stay in the order of the constants in namespace setting, which index them.
const std::array<std::string_view, 14> settingLabels = {
    "         " THT "Min   ", "         " THT "Max   ", "         " THT "Step  ",
    "         tMin   ",       "         tMax   ",       "         tStep  ",
    "         tPlot  ",       "         xMin   ",       "         xMax   ",
    "         xScl   ",       "         yMin   ",       "         yMax   ",
    "         yScl   ",       "         difTol ",
};
#undef THT

CalcLine printSettingLine(size_t index, const uint8_t* real) {
    // An index past the table takes the first label instead of reading outside the array.
    CalcLine line = calcLine(settingLabels[index < settingLabels.size() ? index : 0]);
    appendText(line, formatReal(real));
    return line;
}

// Each flag picks one of two words, and a set bit does not always mean "on": 0x10 and 0x20 turn
// the coordinates and the axes off. In function mode, flags 0x14 print RectGC, CoordOff, DrawLine,
// SeqG, GridOn, AxesOn and LabelOff.
void printFormatSettings(GraphMode mode, uint8_t flags, PrintItems& out) {
    struct Word {
        uint8_t bit;
        std::string_view set;
        std::string_view clear;
    };
    static const Word kDrawDot{0x01, "         DrawDot", "         DrawLine"};
    static const Word kSimul{0x02, "         SimulG", "         SeqG"};
    static const Word kGrid{0x04, "         GridOn", "         GridOff"};
    static const Word kPolarGc{0x08, "         PolarGC", "         RectGC"};
    static const Word kCoord{0x10, "         CoordOff", "         CoordOn"};
    static const Word kAxes{0x20, "         AxesOff", "         AxesOn"};
    static const Word kLabel{0x40, "         LabelOn", "         LabelOff"};
    static const Word* const kGraphOrder[] = {&kPolarGc, &kCoord, &kDrawDot, &kSimul,
                                              &kGrid,    &kAxes,  &kLabel};
    // Differential equations: Axes before Grid.
    static const Word* const kDiffOrder[] = {&kCoord, &kAxes, &kGrid, &kLabel};

    printLabel("         Format Settings", out);
    // The two orders are arrays of different lengths, seven and four, so both become spans to give
    // the choice one type.
    const std::span<const Word* const> order = mode == GraphMode::DiffEquation
                                                   ? std::span<const Word* const>(kDiffOrder)
                                                   : std::span<const Word* const>(kGraphOrder);
    for (const Word* word : order) printLabel((flags & word->bit) ? word->set : word->clear, out);
}

void printGdbHeader(GraphMode mode, std::span<const uint8_t> name, PrintItems& out) {
    CalcLine title = calcLine(gdbMode(mode).title);
    putName(title, name);
    out.push_back(lineItem(std::move(title)));
    out.push_back(blankLineItem());
    printLabel("         Equations", out);
}

// The high half of the code picks the family and the low half the number: 0x13 is "Q3", 0x23 is
// "Q'3". Codes between the families, such as 0x1A, give an empty name, which leaves the axis line
// blank after its "=".
std::string_view axisName(uint8_t code) {
    static const std::string_view kNumbered[] = {"Q1", "Q2", "Q3", "Q4", "Q5",
                                                 "Q6", "Q7", "Q8", "Q9"};
    static const std::string_view kPrimed[] = {"Q'1", "Q'2", "Q'3", "Q'4", "Q'5",
                                               "Q'6", "Q'7", "Q'8", "Q'9"};
    if (code == 0x00) return "t";
    if (code == 0x10) return "Q";
    if (code == 0x20) return "Q'";
    if (code >= 0x11 && code <= 0x19) return kNumbered[code - 0x11];
    if (code >= 0x21 && code <= 0x29) return kPrimed[code - 0x21];
    return {};
}

LinkStatus layoutGraphDatabase(varfile::VarType type, std::span<const uint8_t> name,
                               std::span<const uint8_t> data, PrintItems& out) {
    // This test also keeps the mode within the table that gdbMode() indexes.
    if (type < vt::kFunctionGdb || type > vt::kDiffEquationGdb) return kInvalidFile;
    const auto mode = static_cast<GraphMode>(type - vt::kFunctionGdb);
    const GdbMode& m = gdbMode(mode);
    const bool diff = mode == GraphMode::DiffEquation;

    // Read everything first: the fixed part, then every entry against D.
    LayoutReader reader(data);
    // For a function database this is 3 + 6 * 10 = 63, for differential equations 3 + 11 * 10 =
    // 113. The check below also covers the later direct reads of the flags and of every real.
    const size_t settingsEnd = kSettingsOffset + m.stored.size() * kRealBytes;
    if (!reader.at(0, settingsEnd)) return kInvalidFile;
    reader.seek(settingsEnd);
    uint8_t xAxis = 0;
    uint8_t yAxis = 0;
    if (diff) {
        const auto x = reader.byte();
        const auto y = reader.byte();
        if (!x || !y) return kInvalidFile;
        xAxis = *x;
        yAxis = *y;
    }
    const auto count = reader.byte();
    if (!count) return kInvalidFile;
    // A count of 0 is valid: the loops do nothing and the headings are still printed.
    std::vector<GdbFunction> functions(*count);
    for (GdbFunction& f : functions) {
        const auto id = reader.byte();
        if (!id) return kInvalidFile;
        f.id = *id;
        const auto tokens = readTokens(reader);
        if (!tokens) return kInvalidFile;
        f.tokens = *tokens;
        if (mode == GraphMode::Parametric) {
            const auto second = readTokens(reader);
            if (!second) return kInvalidFile;
            f.secondTokens = *second;
        }
        if (diff) {
            const auto value = reader.take(kRealBytes);
            if (!value) return kInvalidFile;
            f.initialValue = *value;
        }
    }
    const uint8_t flags = data[kFlagsOffset];

    // Nothing is added to out before this point, so a broken entry cannot leave half a listing
    // behind.
    printGdbHeader(mode, name, out);
    for (const GdbFunction& f : functions) {
        printFunction(m.prefix, f.id, f.tokens, out);
        // Both lines of a pair use the same identifier, so they show the same number and selection
        // mark.
        if (mode == GraphMode::Parametric) printFunction(m.secondPrefix, f.id, f.secondTokens, out);
    }
    if (diff) {
        out.push_back(blankLineItem());
        printLabel("         Initial Conditions", out);
        for (const GdbFunction& f : functions) {
            CalcLine line = functionPrefix(m.prefix, f.id, false);
            // A first byte of 0xFF means that no value is stored, and the line then ends after its
            // "=".
            if (f.initialValue[0] != kNoInitialValue) {
                appendText(line, formatReal(f.initialValue.data()));
            }
            out.push_back(lineItem(std::move(line)));
        }
        out.push_back(blankLineItem());
        printLabel("         Axes", out);
        CalcLine x = calcLine("         x=");
        appendText(x, axisName(xAxis));
        out.push_back(lineItem(std::move(x)));
        CalcLine y = calcLine("         y=");
        appendText(y, axisName(yAxis));
        out.push_back(lineItem(std::move(y)));
    }
    out.push_back(blankLineItem());
    printLabel("         Ranges", out);
    for (const size_t index : m.printed) {
        const size_t offset = settingOffset(m.stored, kSettingsOffset, index);
        out.push_back(lineItem(printSettingLine(index, data.data() + offset)));
    }
    out.push_back(blankLineItem());
    printFormatSettings(mode, flags, out);
    out.push_back(blankLineItem());
    return kDone;
}

LinkStatus layoutRange(varfile::VarType type, std::span<const uint8_t> data, PrintItems& out) {
    const RangeKind* range = rangeKind(type);
    // The single size check stands for all the reads in the loop, which take pointers into the
    // data without further tests.
    if (range == nullptr || data.size() < range->bytes) return kInvalidFile;
    bool first = true;
    for (const size_t index : range->printed) {
        const size_t offset = settingOffset(range->stored, range->firstOffset, index);
        CalcLine line = printSettingLine(index, data.data() + offset);
        if (first) {
            // The label goes over the leading spaces of a finished line, so the value keeps its
            // column.
            putName(line, calcLine(range->label));
            first = false;
        }
        out.push_back(lineItem(std::move(line)));
    }
    return kDone;
}

}  // namespace korvex::print
