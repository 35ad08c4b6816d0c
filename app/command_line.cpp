/*
 * Looks arguments up in one table of words, shared by the yes-or-no test and the settings update,
 * so both accept the same words. The update skips unmatched arguments; the error text for one is
 * built separately.
 */
#include "app/command_line.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "cli/command_words.h"
#include "state/app_state.h"

namespace korvex::app {

namespace {

struct ProgramWord {
    std::string_view word;
    int16_t port;  // 0: leaves the port
    // Empty leaves the printer; 0 could not mark that, being EPSON's own value.
    std::optional<print::PrinterKind> printer;
};

// Words here must be lower case, since only the argument is lowered before comparing.
constexpr std::array<ProgramWord, 6> kProgramWords = {{
    {"c1", 1, std::nullopt},
    {"c2", 2, std::nullopt},
    {"c3", 3, std::nullopt},
    {"c4", 4, std::nullopt},
    {"ep", 0, print::kEpson},
    {"lj", 0, print::kLaserJet},
}};

const ProgramWord* findProgramWord(std::string_view word) {
    std::string lower(word);
    // tolower is undefined for negative char values, hence the cast.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const ProgramWord& w : kProgramWords) {
        if (w.word == lower) return &w;
    }
    return nullptr;
}

}  // namespace

bool isProgramWord(std::string_view word) {
    return findProgramWord(word) != nullptr;
}

std::string unknownArgumentMessage(std::string_view argument) {
    std::string message = "unknown command or option '" + std::string(argument) + "'";
    // The words the program's entry takes itself, besides the command words.
    static constexpr std::string_view kEntryWords[] = {"help", "demo"};
    const std::string_view nearest = cli::nearestCommandWord(argument, kEntryWords);
    if (!nearest.empty()) message += " (did you mean '" + std::string(nearest) + "'?)";
    return message;
}

void applyCommandLine(int argc, const char* const* argv, AppState& settings) {
    // With "c1 c2", c2 sets port 2, then c1 overwrites it with 1; argv[0] is never examined.
    for (int i = argc - 1; i >= 1; --i) {
        const ProgramWord* word = findProgramWord(argv[i]);
        if (word == nullptr) continue;
        if (word->port != 0) settings.port = word->port;
        if (word->printer) settings.printer = *word->printer;
    }
}

}  // namespace korvex::app
