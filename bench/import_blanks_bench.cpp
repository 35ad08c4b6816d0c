// The import of a text that is mostly blanks: 300 numbers, then MB megabytes
// of blank lines (79 spaces and a line feed each), read as a list the way
// `korvex import` reads it (readImportSource through the file layer, the
// reader, the entry). Beside it, in the same run, `cat` of the same file to
// /dev/null. Each is timed three times, interleaved, and the best of each
// is compared.
//
//   import_blanks_bench [MB]   (default 200)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/plain_tool.h"
#include "import/ascii_import.h"
#include "import/import_source.h"

using namespace korvex;
using bench::Clock;
using bench::secondsSince;

namespace {

bool writeText(const std::string& path, long megabytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    for (int i = 0; i < 300; ++i) std::fprintf(f, "%d.25%c", i, i % 10 == 9 ? '\n' : ',');
    std::string line(79, ' ');
    line += '\n';
    std::string block;
    while (block.size() < (1u << 20)) block += line;
    block.resize(1u << 20);
    for (long i = 0; i < megabytes; ++i) std::fwrite(block.data(), 1, block.size(), f);
    return std::fclose(f) == 0;
}

// One import; false when it did not read the 300 numbers.
bool importOnce(const std::string& path) {
    ascii_import::ImportChoice choice;
    choice.shape = ascii_import::ImportShape::List;
    ascii_import::AsciiImportReader reader(choice, "BLANKS");
    if (ascii_import::readImportSource(path, reader) != link::status::kDone) return false;
    const ascii_import::ImportResult result = reader.finish();
    return result.status == link::status::kDone && result.numbers == 300;
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 200;
    char dir[] = "/tmp/korvex-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    const std::string path = std::string(dir) + "/BLANKS.TXT";
    if (!writeText(path, megabytes)) return 1;

    double bestImport = 1e9;
    double bestCat = 1e9;
    bool ok = true;
    for (int run = 0; run < 3 && ok; ++run) {
        auto start = Clock::now();
        ok = importOnce(path);
        bestImport = std::min(bestImport, secondsSince(start));
        start = Clock::now();
        ok = ok && bench::runTool({"cat", path.c_str()});
        bestCat = std::min(bestCat, secondsSince(start));
    }
    ::unlink(path.c_str());
    ::rmdir(dir);
    if (!ok) {
        std::fprintf(stderr, "import_blanks_bench: the import or cat failed\n");
        return 1;
    }
    const double gigabytes = static_cast<double>(megabytes) / 1024.0;
    std::printf(
        "import of 300 numbers and %ld MB of blanks: %.3f s (%.2f s a GB); cat to /dev/null "
        "%.3f s; ratio %.1fx (best of 3 interleaved)\n",
        megabytes, bestImport, bestImport / gigabytes, bestCat, bestImport / bestCat);
    return 0;
}
