// Runs a program of the test machine (a file reader or renderer that checks
// what the program wrote) and captures its standard output.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvex::testing {

// True when the command is on the PATH.
inline bool haveTool(const std::string& name) {
    const std::string probe = "command -v " + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// Runs a shell command line; its standard output goes to out. True when it
// exited with status 0.
inline bool runTool(const std::string& commandLine, std::string& out) {
    out.clear();
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return pclose(pipe) == 0;
}

}  // namespace korvex::testing
