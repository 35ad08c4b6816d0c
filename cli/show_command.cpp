#include "cli/show_command.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "cli/block_picture.h"
#include "cli/variable_json.h"
#include "export/data_export.h"
#include "print/items_as_text.h"
#include "print/variable_layouts.h"
#include "varfile/split_join.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

// The items of the file at path, read whole into image: every variable of a
// group file, the first variable of any other, as a print job prints them.
link::LinkStatus layoutFile(const std::string& path, const uint8_t* image,
                            print::PrintItems& items) {
    const uint8_t* data = varfile::varFileData(image);
    const size_t length = varfile::varFileDataLength(image);
    const varfile::FileKind kind =
        varfile::kindOfFile(baseNameOf(path), varfile::VarEntry(data).type());
    if (kind != varfile::kind::kGrouped) return print::layoutVariable(data, length, items);
    std::vector<print::VariableLayout> variables;
    const link::LinkStatus status = print::layoutDataSection(data, length, variables);
    for (auto& variable : variables) {
        items.insert(items.end(), std::make_move_iterator(variable.items.begin()),
                     std::make_move_iterator(variable.items.end()));
    }
    return status;
}

// What a backup holds: it prints nothing, so its three parts are named with
// their sizes.
std::string backupText(const uint8_t* entry) {
    const std::array<uint16_t, 3> parts = varfile::backupPartLengths(entry);
    std::string text = "Backup of the calculator's memory, in three parts:\n";
    for (size_t i = 0; i < parts.size(); ++i) {
        text += "  part " + std::to_string(i + 1) + ": " + std::to_string(parts[i]) + " bytes\n";
    }
    return text;
}

// show --json: one array of the files' objects, with their variables'
// values; a file that cannot be read is an object with its error, and its
// reason on err as in the text.
int showJson(CommandContext& context) {
    RowTally tally;
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const std::string& path : context.args.operands) {
        const varfile::VarFileBytes file = varfile::readVarFile(path);
        reportFailure(context, path, file.status, takeFileCause(context));
        tally.add(file.status);
        if (file.status != link::status::kDone) {
            files.push_back(
                unreadFileJson(path, varfile::kindOfFile(baseNameOf(path), -1), {}, file.status));
            continue;
        }
        const varfile::FileKind kind = varfile::kindOfFile(
            baseNameOf(path), varfile::VarEntry(varfile::varFileData(file.image())).type());
        files.push_back(variableFileJson(path, kind, file.image(), file.bytes.size(), true));
    }
    if (!context.writeOut(jsonDocument(files))) return kCommandNotDone;
    return tally.exitStatus();
}

// show --blocks: the pictures and display images of each file drawn in
// block characters for the terminal, each under its name; a file without
// one says so.
int showBlocks(CommandContext& context) {
    RowTally tally;
    for (const std::string& path : context.args.operands) {
        const varfile::VarFileBytes file = varfile::readVarFile(path);
        link::LinkStatus status = file.status;
        std::string text;
        bool any = false;
        if (status == link::status::kDone) {
            const uint8_t* data = varfile::varFileData(file.image());
            const size_t length = varfile::varFileDataLength(file.image());
            for (const varfile::EntryPart& part : varfile::entryParts(data, length)) {
                const auto rows =
                    display_export::imageRows(data + part.offset, length - part.offset);
                if (!rows) continue;
                any = true;
                // A display image has no name: it takes its file's.
                text += part.name.empty() ? baseNameOf(path) : shownName(part.name);
                text += '\n';
                text += blockPictureFor(context.out, *rows, context.textEncoding);
            }
        }
        if (!context.writeOut(text)) return kCommandNotDone;
        reportFailure(context, path, status, takeFileCause(context));
        if (status == link::status::kDone && !any) {
            context.error(shownName(path) + " holds no picture or display image");
            status = link::status::kSkipped;
        }
        tally.add(status);
    }
    return tally.exitStatus();
}

}  // namespace

int runShowCommand(CommandContext& context) {
    if (context.args.operands.empty()) return context.usageError("no file to show");
    if (context.args.has("--json") && context.args.has("--blocks"))
        return context.usageError("--json and --blocks do not go together");
    if (context.args.has("--blocks")) return showBlocks(context);
    if (context.args.has("--json")) return showJson(context);
    RowTally tally;
    // One list of items and one text, reused from file to file.
    print::PrintItems items;
    std::string text;
    for (const std::string& path : context.args.operands) {
        const varfile::VarFileBytes file = varfile::readVarFile(path);
        link::LinkStatus status = file.status;
        items.clear();
        text.clear();
        if (status == link::status::kDone &&
            varfile::VarEntry(varfile::varFileData(file.image())).type() ==
                varfile::vartype::kBackup) {
            text = backupText(varfile::varFileData(file.image()));
        } else {
            if (status == link::status::kDone) status = layoutFile(path, file.image(), items);
            for (const print::PrintItem& item : items)
                print::appendItemText(text, item, context.textEncoding);
        }
        // Once the output fails there is no point in showing more: the run
        // ends with the reason.
        if (!context.writeOut(text)) return kCommandNotDone;
        reportFailure(context, path, status, takeFileCause(context));
        tally.add(status);
    }
    return tally.exitStatus();
}

}  // namespace korvex::cli
