// `korvex list --dir DIR` of a directory of FILES variable files (real
// numbers F00000.47N ...), its output to /dev/null. Beside it, in the same
// run, the plain tools giving the same facts: `find DIR -printf '%s %f\n' |
// sort`. Each is timed three times, interleaved, and the best of each is
// compared.
//
//   list_bench [FILES]   (default 20000; the directory is made under the
//                         current one)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_run.h"
#include "bench/plain_tool.h"
#include "varfile/checksum.h"
#include "varfile/var_file.h"

using namespace korvex;
using bench::Clock;
using bench::secondsSince;

namespace {

// A variable file holding the real A.
std::vector<uint8_t> realFile() {
    // H 5; the header: D 10, type 0, the name A; D 10; the number 2.5.
    const std::vector<uint8_t> data = {5, 0,    10,   0, 0, 1, 'A', 10, 0, 0,
                                       0, 0xFC, 0x25, 0, 0, 0, 0,   0,  0};
    std::vector<uint8_t> file(varfile::kFileSignature.begin(), varfile::kFileSignature.end());
    const std::string comment = "Real file for the list benchmark";
    file.insert(file.end(), comment.begin(), comment.end());
    file.resize(varfile::kDataOffset - 2, ' ');
    file.push_back(static_cast<uint8_t>(data.size()));
    file.push_back(0);
    file.insert(file.end(), data.begin(), data.end());
    const uint16_t sum = varfile::varFileChecksum(data.data(), data.size());
    file.push_back(static_cast<uint8_t>(sum & 0xFF));
    file.push_back(static_cast<uint8_t>(sum >> 8));
    return file;
}

// One listing; false unless it had a row for every file.
bool listOnce(const std::string& dir, int files) {
    const char* argv[] = {"korvex", "list", "--dir", dir.c_str()};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::fopen("/dev/null", "w");
    const std::string here = std::filesystem::current_path().string();
    const int status = app::runCommandWord(4, argv, out, err);
    std::filesystem::current_path(here);
    std::rewind(out);
    int rows = 0;
    for (int c; (c = std::fgetc(out)) != EOF;) rows += c == '\n' ? 1 : 0;
    std::fclose(out);
    std::fclose(err);
    return status == 0 && rows == files;
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    char pattern[] = "korvex-list-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string dir = std::filesystem::absolute(pattern).string();
    const std::vector<uint8_t> bytes = realFile();
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/F%05d.47N", i);
        std::FILE* f = std::fopen((dir + name).c_str(), "wb");
        if (f == nullptr) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    double bestList = 1e9;
    double bestFind = 1e9;
    bool ok = true;
    for (int run = 0; run < 3 && ok; ++run) {
        auto start = Clock::now();
        ok = listOnce(dir, files);
        bestList = std::min(bestList, secondsSince(start));
        start = Clock::now();
        ok = ok && bench::runShell("find '" + dir + "' -printf '%s %f\\n' | sort > /dev/null");
        bestFind = std::min(bestFind, secondsSince(start));
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (!ok) {
        std::fprintf(stderr, "list_bench: list or find failed\n");
        return 1;
    }
    std::printf(
        "list --dir of %d files: %.3f s (%.1f us a file); find -printf | sort %.3f s; ratio "
        "%.1fx (best of 3 interleaved)\n",
        files, bestList, bestList * 1e6 / files, bestFind, bestList / bestFind);
    return 0;
}
