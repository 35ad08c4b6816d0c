#include "cli/command_context.h"

#include <cerrno>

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

bool CommandContext::writeOut(std::string_view text) const {
    errno = 0;
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
    if (std::ferror(out) == 0) return true;
    if (outError == 0) outError = errno != 0 ? errno : -1;
    return false;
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
    context.writeOut(line);
}

std::string baseNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace korvex::cli
