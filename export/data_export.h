// A variable's data as a file for the PC's own tools: numbers, lists,
// vectors and matrices as delimited text (CSV, TSV or blank-separated), texts
// (strings, equations, programs) and graph settings as text (UTF-8, or the
// character set the options name), pictures
// and display images as PNG. Entry bytes in, file bytes out; nothing here
// touches a file.
//
// Every number is written with all 14 digits the calculator keeps and its
// exponent, d1.d2...d14E+e (a leading "-" when negative, "0" for zero), which
// the ASCII import reads back to the very same 10 bytes for every number in
// the calculator's normal form. A complex element is two adjacent fields, the
// real part and then the imaginary part, as the import of complex numbers
// reads them. A variable is written only when the import gives back its
// bytes: one holding a number the import would read as another (a digit
// above 9, a first digit 0 in a value that is not zero) or bytes behind its
// elements is refused. Two things are let through as they are: flag bits
// other than the sign (the import sets the complex flag of a complex value
// and no other), and a negative zero, which comes back as the one zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/calc_text_encoding.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::display_export {

enum class ExportFormat : uint8_t { Csv, Tsv, Txt, Png };

// "csv", "tsv", "txt" or "png" (in any case); nothing for any other text.
std::optional<ExportFormat> exportFormatNamed(std::string_view name);
// The file name extension of a format, with its point: ".csv" ...
std::string_view exportExtension(ExportFormat format);

// The format a type is written in when none is asked for: CSV for numbers
// and arrays, text for strings, equations, programs, graph databases and
// ranges, PNG for pictures and display images. Nothing for a type that is not
// exported (a backup, or a code without a kind).
std::optional<ExportFormat> defaultExportFormat(varfile::VarType type);
// True when the type can be written in the format: numbers and arrays in
// CSV, TSV and text, the text types in text, images in PNG.
bool exportFormatFits(varfile::VarType type, ExportFormat format);

// The bitmap rows of a picture (63 rows) or a display image (64 rows) of
// 16 bytes each, top row first, at entry (with available bytes readable);
// nothing for an entry of another type, or one whose data are too short.
std::optional<std::span<const uint8_t>> imageRows(const uint8_t* entry, size_t available);

struct ExportOptions {
    std::optional<ExportFormat> format;  // nothing: the type's default
    bool column = false;                 // a list or vector one element a line
    int scale = 1;                       // PNG: each pixel as scale x scale (1 to 16)
    // The calculator's characters of a text file; nullptr: UTF-8.
    const print::CalcTextEncoding* encoding = nullptr;
};

struct ExportedVariable {
    // kDone: bytes hold the file. kInvalidFile: the entry, or a count or size
    // in its data, runs past its bytes. kSkipped: the type is not exported, or not in the format
    // asked for (format tells which was asked), or the import would not give
    // the variable back (reason says why).
    link::LinkStatus status = link::status::kDone;
    ExportFormat format = ExportFormat::Csv;
    std::vector<uint8_t> bytes;
    const char* reason = nullptr;
};

// The file of the variable entry at `entry`, with `available` readable bytes
// from there to the end of its data section.
ExportedVariable exportVariable(const uint8_t* entry, size_t available,
                                const ExportOptions& options);

// A variable's numbers as the export writes them, in their shape, for a
// reader that keeps it (korvex show --json).
struct ExportedNumbers {
    enum class Shape : uint8_t { Number, Row, Rows };
    Shape shape = Shape::Number;  // a number; a list or vector; a matrix
    bool complex = false;         // each element two texts: real, imaginary
    size_t columns = 0;           // elements a row of a matrix
    std::vector<std::string> texts;
};

// The numbers of a number, list, vector or matrix entry; nothing for another
// type or an entry that runs past its `available` bytes.
std::optional<ExportedNumbers> exportNumbers(const uint8_t* entry, size_t available);

// The text of one 10-byte real as the export writes it: "0" when the first
// mantissa byte is 0 (as every reader takes it), "NAN" when a mantissa nibble
// is not a decimal digit, else the sign, the 14 digits and the exponent as
// stored, e.g. "-1.2345000000000E-5".
std::string exportRealText(const uint8_t* real);

}  // namespace korvex::display_export
