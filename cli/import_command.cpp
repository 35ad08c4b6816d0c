#include "cli/import_command.h"

#include <optional>
#include <string>

#include "cli/command_names.h"
#include "import/ascii_import.h"
#include "import/import_source.h"
#include "platform/files/dos_file.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

// "RxC": rows and columns, each 1 to 255.
bool parseMatrixSize(const std::string& text, int& rows, int& columns) {
    // Splits at the first x of either case: "3x12" gives "3" and "12". A missing x or an empty
    // side is refused here, and "3x4x5" fails later because "4x5" is not all digits.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& digits, int& out) {
        // Three digits at most bound the value to 999, so it cannot overflow before the range
        // test, which refuses "0" and "256".
        if (digits.empty() || digits.size() > 3) return false;
        out = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return out >= 1 && out <= ascii_import::kMaxMatrixSide;
    };
    return number(text.substr(0, x), rows) && number(text.substr(x + 1), columns);
}

// What the shape takes at most, for the reason of a text that holds more.
std::string limitReason(const ascii_import::ImportChoice& choice) {
    std::string shape = "list";
    if (choice.shape == ascii_import::ImportShape::Vector) {
        shape = choice.complex ? "complex vector" : "real vector";
    } else if (choice.shape == ascii_import::ImportShape::Matrix) {
        shape = std::to_string(choice.rows) + "x" + std::to_string(choice.columns) +
                (choice.complex ? " complex matrix" : " matrix");
    }
    return "the text holds more than " + std::to_string(ascii_import::importNumberLimit(choice)) +
           " numbers, the most a " + shape + " takes; nothing was written";
}

}  // namespace

int runImportCommand(CommandContext& context) {
    const CommandArgs& args = context.args;
    if (args.operands.size() != 1) return context.usageError("one TEXT file to import is needed");
    if (!args.has("--name")) return context.usageError("--name NAME is needed");
    const int shapes = (args.has("--list") ? 1 : 0) + (args.has("--vector") ? 1 : 0) +
                       (args.has("--matrix") ? 1 : 0);
    if (shapes != 1)
        return context.usageError("one of --list, --vector and --matrix RxC is needed");
    std::string name = args.value("--name");
    const int16_t reason = checkCommandFileName(name);
    if (reason != 0) return context.usageError(badCommandNameMessage(reason, name));

    ascii_import::ImportChoice choice;
    choice.complex = args.has("--complex");
    if (args.has("--vector")) choice.shape = ascii_import::ImportShape::Vector;
    if (args.has("--matrix")) {
        choice.shape = ascii_import::ImportShape::Matrix;
        if (!parseMatrixSize(args.value("--matrix"), choice.rows, choice.columns))
            return context.usageError("--matrix takes RxC, each 1 to 255");
        if (ascii_import::matrixTooLarge(choice.rows, choice.columns, choice.complex))
            return context.usageError("a matrix of more than 2800 numbers cannot be imported");
    }

    const std::string& textPath = args.operands.front();
    // NAME names the variable as well as its file, so that it passes the
    // checks of a typed name whatever the text file is called.
    ascii_import::AsciiImportReader reader(choice, name);
    link::LinkStatus status = ascii_import::readImportSource(textPath, reader);
    ascii_import::ImportResult result;
    // The row is the import's until the variable is whole, then the group
    // file's, as the Import screen shows it.
    varfile::FileKind rowKind = varfile::kind::kImport;
    if (status == link::status::kDone) {
        result = reader.finish();
        status = result.status;
        if (status == link::status::kSyntaxError)
            context.error(textPath + ": syntax error on line " + std::to_string(result.line));
        // Storing only the numbers that fit would lose the rest in silence:
        // a text that goes on past the shape's limit is refused.
        if (status == link::status::kDone && result.moreNumbers) {
            printStatusRow(context, name, rowKind, link::status::kDimensionError,
                           limitReason(choice));
            return kCommandNotDone;
        }
    }
    if (status == link::status::kDone) {
        rowKind = varfile::kind::kGrouped;
        if (args.has("--dir") && !platform::dosSetCurrentDir(args.value("--dir"))) {
            context.error("cannot change to " + args.value("--dir"));
            return kCommandNotDone;
        }
        status = varfile::storeWithoutAsking(varfile::varFileName(name, varfile::kind::kGrouped),
                                             varfile::kind::kGrouped, result.entry.data(),
                                             result.entry.size(), false);
    }
    printStatusRow(context, name, rowKind, status);
    return status == link::status::kDone ? kCommandDone : kCommandNotDone;
}

}  // namespace korvex::cli
