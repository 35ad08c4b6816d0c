// The arguments of a command word: options "--name" or "--name VALUE" (also
// "--name=VALUE"), and operands. "--" ends the options; a lone "-" is an
// operand.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::cli {

struct CommandOption {
    std::string_view name;  // with its two dashes
    bool takesValue = false;
};

struct CommandArgs {
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> given;  // option -> value ("" for a flag)

    bool has(std::string_view name) const { return given.find(name) != given.end(); }
    // The option's value, or empty when it was not given.
    std::string value(std::string_view name) const {
        const auto it = given.find(name);
        return it == given.end() ? std::string() : it->second;
    }
};

// Parses argv[first] to argv[argc - 1] against the options the command
// knows. False with a message for an unknown option, an option without its
// value, or an option given twice.
bool parseCommandArgs(int argc, const char* const* argv, int first,
                      std::span<const CommandOption> options, CommandArgs& args,
                      std::string& error);

}  // namespace korvex::cli
