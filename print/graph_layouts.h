// Graph databases and ranges printed as labelled settings: the stored
// functions detokenized with their selection marks, the window settings one
// per line, and the format settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "print/print_item.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::print {

// The setting names, each 16 characters (9 spaces, the name, spaces), so that
// every value starts in column 16.
namespace setting {
constexpr size_t kThetaMin = 0;
constexpr size_t kThetaMax = 1;
constexpr size_t kThetaStep = 2;
constexpr size_t kTMin = 3;
constexpr size_t kTMax = 4;
constexpr size_t kTStep = 5;
constexpr size_t kTPlot = 6;
constexpr size_t kXMin = 7;
constexpr size_t kXMax = 8;
constexpr size_t kXScl = 9;
constexpr size_t kYMin = 10;
constexpr size_t kYMax = 11;
constexpr size_t kYScl = 12;
constexpr size_t kDifTol = 13;
}  // namespace setting
extern const std::array<std::string_view, 14> settingLabels;

// Graph modes: the database type minus 13.
enum class GraphMode : uint8_t { Function = 0, Polar = 1, Parametric = 2, DiffEquation = 3 };

// Label entry `index` followed by the text of the 10-byte real.
CalcLine printSettingLine(size_t index, const uint8_t* real);

// "         Format Settings", then one line per flag in the mode's order.
void printFormatSettings(GraphMode mode, uint8_t flags, PrintItems& out);

// The title line with the name over its first columns, a blank line and
// "         Equations".
void printGdbHeader(GraphMode mode, std::span<const uint8_t> name, PrintItems& out);

// The name of a differential-equation axis code ("t", "Q", "Q'", "Q1" ... "Q9",
// "Q'1" ... "Q'9"), empty for any other code.
std::string_view axisName(uint8_t code);

// A graph database (types 13 to 16), ending with its own blank line.
// kInvalidFile when the data do not hold its settings and every function
// entry.
link::LinkStatus layoutGraphDatabase(varfile::VarType type, std::span<const uint8_t> name,
                                     std::span<const uint8_t> data, PrintItems& out);

// A range (types 23 to 27): the setting lines with the type's label over the
// first one, without the blank line that follows every variable.
// kInvalidFile when the data are shorter than the range's bytes.
link::LinkStatus layoutRange(varfile::VarType type, std::span<const uint8_t> data, PrintItems& out);

}  // namespace korvex::print
