#include "cli/command_context.h"

#include "platform/terminal/cp437_text.h"

namespace korvex::cli {

int CommandContext::usageError(const std::string& message) const {
    std::fprintf(err, "korvex %.*s: %s\nTry 'korvex %.*s --help'.\n", static_cast<int>(word.size()),
                 word.data(), message.c_str(), static_cast<int>(word.size()), word.data());
    return kCommandUsage;
}

void CommandContext::error(const std::string& message) const {
    std::fprintf(err, "korvex %.*s: %s\n", static_cast<int>(word.size()), word.data(),
                 message.c_str());
}

void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status) {
    std::string line = platform::cp437TextUtf8(name);
    // Names are at most 8 characters: pad by characters, not bytes.
    for (size_t i = name.size(); i < 8; ++i) line += ' ';
    line += "  ";
    line += varfile::shortName(kind);
    line += "  ";
    line += link::statusWord(status);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    std::fputs(line.c_str(), context.out);
    std::fflush(context.out);
}

std::string baseNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace korvex::cli
