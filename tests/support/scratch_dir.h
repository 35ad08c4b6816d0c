// A fresh temporary directory made current for the life of the object; the
// previous current directory is restored and the directory removed after.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvex::testing {

class ScratchDir {
  public:
    ScratchDir() {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
        // Under /tmp so that the path stays short enough for the records that
        // store a directory.
        char pattern[] = "/tmp/korvex-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path_ = pattern;
            if (chdir(path_.c_str()) != 0) path_.clear();
        }
    }
    ~ScratchDir() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
            // Nothing sensible to do in a destructor.
        }
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

  private:
    std::string previous_;
    std::string path_;
};

}  // namespace korvex::testing
