/*
 * Turns the program's own arguments into appState.port and appState.printer, ignoring upper and
 * lower case.
 */
#include "app/command_line.h"

#include <cctype>
#include <string>

#include "state/app_state.h"

namespace korvex::app {

void applyCommandLine(int argc, const char* const* argv) {
    // With "c1 c3" the loop sets port 3 and then port 1, so c1 stands. argv[0] is not examined.
    for (int i = argc - 1; i >= 1; --i) {
        std::string word = argv[i];
        // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "c1") {
            appState.port = 1;
        } else if (word == "c2") {
            appState.port = 2;
        } else if (word == "c3") {
            appState.port = 3;
        } else if (word == "c4") {
            appState.port = 4;
        } else if (word == "ep") {
            appState.printer = print::kEpson;
        } else if (word == "lj") {
            appState.printer = print::kLaserJet;
        }
    }
}

}  // namespace korvex::app
