/*
 * Turns the variables in the named files into files for PC tools, one output per variable that can
 * be written. Options are checked before any file is read, so a usage error leaves nothing half
 * done. Each operand then yields a data section, the section its entries, and each entry a status
 * that starts with the conversion and may be replaced by the write. One tally and one set of
 * written names span all operands, and the tally decides the exit status.
 */
#include "cli/export_command.h"

#include <string>
#include <vector>

#include "cli/command_output.h"
#include "export/data_export.h"
#include "export/png_writer.h"
#include "varfile/split_join.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

using display_export::ExportFormat;

// Drops the extension's first character and raises the rest by the fixed distance between cases,
// so ".png" gives "PNG". The arithmetic holds for the letters a to z alone; an extension with a
// digit would come out garbled.
std::string formatName(ExportFormat format) {
    std::string name(display_export::exportExtension(format).substr(1));
    for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// --scale: 1 to 16.
bool parseScale(const std::string& text, int& scale) {
    // Two digits at most keep the sum at 99 or below, so it cannot overflow; "08" passes as 8,
    // while "016" is refused for its length.
    if (text.empty() || text.size() > 2) return false;
    scale = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        scale = scale * 10 + (c - '0');
    }
    return scale >= 1 && scale <= display_export::kMaxPngScale;
}

}  // namespace

int runExportCommand(CommandContext& context) {
    const CommandArgs& args = context.args;
    if (args.operands.empty()) return context.usageError("no file to export");
    display_export::ExportOptions options;
    if (args.has("--format")) {
        options.format = display_export::exportFormatNamed(args.value("--format"));
        if (!options.format) return context.usageError("--format takes csv, tsv, txt or png");
    }
    if (args.has("--scale")) {
        if (!parseScale(args.value("--scale"), options.scale))
            return context.usageError("--scale takes 1 to " +
                                      std::to_string(display_export::kMaxPngScale));
        // This test needs the format parsed above. Without --format the scale is accepted, since
        // the format is not yet chosen.
        if (options.format && *options.format != ExportFormat::Png)
            return context.usageError("--scale is for PNG files");
    }
    options.column = args.has("--column");
    options.encoding = &context.textEncoding;
    const bool overwrite = args.has("--overwrite");
    if (!outputDirUsable(context)) return kCommandNotDone;

    RowTally tally;
    OutputNames written(NameCase::Exact);
    for (const std::string& path : args.operands) {
        const std::optional<std::vector<uint8_t>> section = readDataSection(context, path, tally);
        // A file that gives no section is passed over, and the remaining operands are still
        // exported.
        if (!section) continue;
        const std::vector<uint8_t>& data = *section;
        for (const varfile::EntryPart& part : varfile::entryParts(data.data(), data.size())) {
            // A print-screen image has no name: it takes its file's.
            const std::string name = part.name.empty() ? fileRowName(path) : part.name;
            const varfile::FileKind kind = varfile::kindOfVarType(part.type);
            // The length runs to the end of the section, not of this entry, so later entries may
            // lie within it.
            const display_export::ExportedVariable exported = display_export::exportVariable(
                data.data() + part.offset, data.size() - part.offset, options);
            link::LinkStatus status = exported.status;
            // A row skipped here is said in its own words, the one line of
            // its reason; a variable whose numbers import would not give back
            // has the export's reason on its row.
            OutputResult result{status, {}};
            if (status == link::status::kSkipped && exported.reason == nullptr) {
                const std::string_view type = varfile::longName(kind);
                result.skippedBecause =
                    shownName(name) + ": " +
                    (type.empty() ? std::string("this type") : std::string(type)) +
                    " is not written as " + formatName(exported.format);
            } else if (status == link::status::kDone) {
                const auto* codes = reinterpret_cast<const uint8_t*>(name.data());
                const std::string target = outputPath(
                    context, varfile::fileBaseForName({codes, name.size()}) +
                                 std::string(display_export::exportExtension(exported.format)));
                // The names written so far go along with the write, which runs as a callback. Its
                // result replaces the conversion's status, so a failed write is what the row
                // shows.
                result = writeRunOutput(context, written, target, name, [&] {
                    return writeOutputFile(target, exported.bytes, overwrite);
                });
                status = result.status;
            }
            if (exported.reason != nullptr) {
                printStatusRow(context, name, kind, status, std::string_view(exported.reason));
            } else {
                printOutputRow(context, name, kind, result);
            }
            // Counted after the write, so that the tally holds the final status.
            tally.add(status);
        }
    }
    return tally.exitStatus();
}

}  // namespace korvex::cli
