/*
 * Walks the argument words once, left to right, sorting them into operands and a map of options in
 * the caller's CommandArgs. The first error stops the walk with a message, and what was stored
 * before it stays in args, so a caller must not use args after false.
 */
#include "cli/command_args.h"

namespace korvex::cli {

namespace {

// Matches the whole name, so a shortened option is unknown. The pointer leads into the caller's
// table.
const CommandOption* findOption(std::span<const CommandOption> options, std::string_view name) {
    for (const CommandOption& option : options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

bool parseCommandArgs(int argc, const char* const* argv, int first,
                      std::span<const CommandOption> options, CommandArgs& args,
                      std::string& error) {
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The size test makes an empty word or a lone "-" an operand. "-5" counts as an option
        // unless "--" came before it.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            args.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = arg.find('=');
        // Without '=' the count is npos and the name is the whole word. "--scale=3" gives
        // "--scale" here and "3" below.
        const std::string_view name = arg.substr(0, equals);
        const CommandOption* option = findOption(options, name);
        if (option == nullptr) {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (args.has(name)) {
            error = std::string(name) + " given twice";
            return false;
        }
        std::string value;
        if (option->takesValue) {
            if (equals != std::string_view::npos) {
                value = std::string(arg.substr(equals + 1));
            } else if (i + 1 < argc) {
                // The next word is taken whatever it looks like, even "--", and the increment
                // keeps the loop from reading it again.
                value = argv[++i];
            } else {
                error = std::string(name) + " needs a value";
                return false;
            }
        } else if (equals != std::string_view::npos) {
            error = std::string(name) + " takes no value";
            return false;
        }
        args.given.emplace(std::string(name), std::move(value));
    }
    return true;
}

}  // namespace korvex::cli
