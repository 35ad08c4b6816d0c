// `korvex split` of a group file of 300 variables (real lists of 12
// elements) into an empty directory on the disk of the working directory.
// Beside it, in the same run, the plain tools doing the same job: `cp -r` of
// the 300 files split wrote and `sync`. Each is timed three times,
// interleaved, and the best of each is compared.
//
//   split_bench [DIR]   (default: a new directory under the current one,
//                        which must be on a real disk, not tmpfs)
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
#include "types/var_types.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

using namespace korvex;
using bench::Clock;
using bench::secondsSince;

namespace {

constexpr int kVariables = 300;
constexpr int kElements = 12;

void appendWord(std::vector<uint8_t>& out, size_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The entries of kVariables real lists L0 ... L299.
std::vector<uint8_t> entries() {
    std::vector<uint8_t> all;
    for (int v = 0; v < kVariables; ++v) {
        const std::string name = "L" + std::to_string(v);
        const size_t dataLength = 2 + 10 * kElements;
        appendWord(all, 4 + name.size());
        appendWord(all, dataLength);
        all.push_back(varfile::vartype::kRealList);
        all.push_back(static_cast<uint8_t>(name.size()));
        all.insert(all.end(), name.begin(), name.end());
        appendWord(all, dataLength);
        appendWord(all, kElements);
        for (int e = 0; e < kElements; ++e) {
            const uint8_t real[10] = {0, 0, 0xFC, static_cast<uint8_t>(0x10 + e % 9), 0x25, 0, 0,
                                      0, 0, 0};
            all.insert(all.end(), real, real + 10);
        }
    }
    return all;
}

bool splitInto(const std::string& group, const std::string& dir) {
    if (::mkdir(dir.c_str(), 0755) != 0) return false;
    const char* argv[] = {"korvex", "split", "--dir", dir.c_str(), group.c_str()};
    std::FILE* out = std::fopen("/dev/null", "w");
    std::FILE* err = std::fopen("/dev/null", "w");
    const int status = app::runCommandWord(5, argv, out, err);
    std::fclose(out);
    std::fclose(err);
    return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string base = argc > 1 ? argv[1] : ".";
    std::string root = base + "/korvex-split-bench-XXXXXX";
    std::vector<char> pattern(root.begin(), root.end());
    pattern.push_back(0);
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    root = pattern.data();
    const std::string group = root + "/MANY.47G";
    const std::vector<uint8_t> data = entries();
    if (varfile::storeWithoutAsking(group, varfile::kind::kGrouped, data.data(), data.size(),
                                    false) != link::status::kDone) {
        std::fprintf(stderr, "split_bench: the group file could not be written\n");
        return 1;
    }
    // The files the plain tools copy: split's own output, synced.
    const std::string source = root + "/source";
    bool ok = splitInto(group, source) && bench::runShell("sync");

    double bestSplit = 1e9;
    double bestCopy = 1e9;
    for (int run = 0; run < 3 && ok; ++run) {
        const std::string splitDir = root + "/split" + std::to_string(run);
        const std::string copyDir = root + "/copy" + std::to_string(run);
        auto start = Clock::now();
        ok = splitInto(group, splitDir);
        bestSplit = std::min(bestSplit, secondsSince(start));
        start = Clock::now();
        ok = ok && bench::runShell("cp -r '" + source + "' '" + copyDir + "' && sync");
        bestCopy = std::min(bestCopy, secondsSince(start));
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!ok) {
        std::fprintf(stderr, "split_bench: split or cp failed\n");
        return 1;
    }
    std::printf(
        "split of %d variables: %.3f s; cp -r of the %d files and sync %.3f s; ratio %.1fx "
        "(best of 3 interleaved)\n",
        kVariables, bestSplit, kVariables, bestCopy, bestSplit / bestCopy);
    return 0;
}
