// Variable files as JSON for scripts (korvex list --json, show --json): one
// object for each file, with its variables. Texts are UTF-8, as JSON wants
// them, whatever the locale: a comment as the screen shows its code page 437
// bytes, a variable's name and text in the calculator's characters as
// korvex show writes them in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::cli {

// {"file", "kind", "size", "comment", "variables": [{"name", "type",
// "size"}]} of a whole variable file image (signature to checksum) of
// `length` bytes. With values, each variable also has its "value": a number
// as the export writes it, a complex number as [real, imaginary], a list or
// vector as an array of them, a matrix as an array of rows; the text of a
// string, equation, program, graph database or range as the export's text
// file holds it, without its last line end; null for a picture, a display
// image or a backup, whose "parts" are the sizes of its three parts.
nlohmann::ordered_json variableFileJson(std::string_view file, varfile::FileKind kind,
                                        const uint8_t* image, size_t length, bool withValues);

// The object of a file whose variables could not be read: its name, kind
// and comment, no variables, and the status word of the failure as "error".
nlohmann::ordered_json unreadFileJson(std::string_view file, varfile::FileKind kind,
                                      std::string_view comment, link::LinkStatus status);

// The comment field of a catalogue row or a file: its code page 437 bytes
// as UTF-8, trailing blanks left off.
std::string commentText(std::string_view comment);

// The JSON document, indented by two spaces, ending with a line end. A byte that
// is not UTF-8 (in a file's name on disk) is written as U+FFFD.
std::string jsonDocument(const nlohmann::ordered_json& document);

}  // namespace korvex::cli
