/*
 * Builds JSON objects for variable files by walking the entries of a file image and giving each
 * its name, type, size and, on request, its value. Numeric entries come through the number export
 * as texts and keep their list or matrix nesting; the others fall back to the plain text export,
 * and one that export does not finish becomes null. A file whose entries could not be read gets an
 * object with an empty variable list and an error word. Keys appear in the order they are
 * inserted, so the order of the initialisers is part of the output.
 */
#include "cli/variable_json.h"

#include <optional>
#include <vector>

#include "export/data_export.h"
#include "platform/terminal/cp437_text.h"
#include "print/calc_text_encoding.h"
#include "varfile/split_join.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

using json = nlohmann::ordered_json;
namespace vt = varfile::vartype;

std::string withoutPadding(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string typeText(varfile::FileKind kind) {
    return withoutPadding(varfile::shortName(kind));
}

std::string calcText(std::string_view codes) {
    std::string text;
    print::CalcTextEncoding::utf8().append(text, reinterpret_cast<const uint8_t*>(codes.data()),
                                           codes.size());
    return text;
}

// The texts lie flat, one per real, so a complex number takes two neighbours. Four real texts a b
// c d with 2 columns become [[a, b], [c, d]]. The elements stay JSON strings, so no digit is lost
// to a floating point conversion.
json numbersJson(const display_export::ExportedNumbers& numbers) {
    using Shape = display_export::ExportedNumbers::Shape;
    const size_t parts = numbers.complex ? 2 : 1;
    std::vector<json> elements;
    for (size_t i = 0; i + parts <= numbers.texts.size(); i += parts) {
        elements.push_back(numbers.complex ? json::array({numbers.texts[i], numbers.texts[i + 1]})
                                           : json(numbers.texts[i]));
    }
    if (numbers.shape == Shape::Number) return elements.empty() ? json() : elements.front();
    // Zero columns must leave here: the row loop below advances by that number and would never
    // end.
    if (numbers.shape == Shape::Row || numbers.columns == 0) return json(elements);
    json rows = json::array();
    for (size_t i = 0; i < elements.size(); i += numbers.columns) {
        json row = json::array();
        for (size_t k = i; k < i + numbers.columns && k < elements.size(); ++k) {
            row.push_back(elements[k]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The value of the entry at `entry`, with `available` bytes behind it.
json valueJson(const uint8_t* entry, size_t available) {
    // An empty result covers numeric data that is too short as well as types without numbers; the
    // former fails in the text export too and ends as null.
    if (const auto numbers = display_export::exportNumbers(entry, available)) {
        return numbersJson(*numbers);
    }
    display_export::ExportOptions options;
    // Asking for text explicitly makes an image come back as skipped, where its default format
    // would have put PNG bytes into the JSON.
    options.format = display_export::ExportFormat::Txt;
    const display_export::ExportedVariable text =
        display_export::exportVariable(entry, available, options);
    if (text.status != link::status::kDone) return json();
    std::string value(text.bytes.begin(), text.bytes.end());
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

}  // namespace

std::string commentText(std::string_view comment) {
    // Without a zero byte the search gives npos, and substr then takes the whole field.
    const size_t end = comment.find('\0');
    return withoutPadding(platform::cp437TextUtf8(comment.substr(0, end)));
}

json variableFileJson(std::string_view file, varfile::FileKind kind, const uint8_t* image,
                      size_t length, bool withValues) {
    json object = {
        {"file", std::string(file)},
        {"kind", typeText(kind)},
        {"size", length},
        {"comment", commentText({reinterpret_cast<const char*>(image + varfile::kCommentOffset),
                                 varfile::kCommentSize})},
    };
    // The image's header is read without a look at `length`, which is just reported as the size,
    // so the caller must pass a whole image.
    const uint8_t* data = varfile::varFileData(image);
    const size_t dataLength = varfile::varFileDataLength(image);
    json variables = json::array();
    for (const varfile::EntryPart& part : varfile::entryParts(data, dataLength)) {
        const uint8_t* entry = data + part.offset;
        json variable = {
            {"name", calcText(part.name)},
            {"type", typeText(varfile::kindOfVarType(part.type))},
            {"size", varfile::readWord(entry + 2)},
        };
        if (withValues) {
            if (part.type == vt::kBackup) {
                const auto parts = varfile::backupPartLengths(entry);
                variable["value"] = nullptr;
                variable["parts"] = {parts[0], parts[1], parts[2]};
            } else {
                variable["value"] = valueJson(entry, dataLength - part.offset);
            }
        }
        variables.push_back(std::move(variable));
    }
    object["variables"] = std::move(variables);
    return object;
}

json unreadFileJson(std::string_view file, varfile::FileKind kind, std::string_view comment,
                    link::LinkStatus status) {
    return {
        {"file", std::string(file)},
        {"kind", typeText(kind)},
        {"comment", commentText(comment)},
        {"variables", json::array()},
        {"error", withoutPadding(link::statusWord(status))},
    };
}

std::string jsonDocument(const json& document) {
    // The replace handler matters: with the default one, dump throws on a byte that is not UTF-8.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace korvex::cli
