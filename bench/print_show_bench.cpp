// Printing and showing group files against copying their output: 30 group
// files of about 42 KB each (lists, matrices, programs) are printed with
// `korvex print --kind lj` and `--kind ep` into a printer file and shown with
// `korvex show`, each run in-process as the shell would run it; and `cat`
// copies that same output from one file to another. Prints, for each job, the
// best of the interleaved runs of both and their ratio.
//
//   print_show_bench [runs] [DIR]
//
// With DIR, the group files are written there and kept, to be printed or
// shown again by hand.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_run.h"
#include "bench/plain_tool.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

using namespace korvex;
using korvex::bench::Clock;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int kFiles = 30;

void appendWord(Bytes& out, size_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
}

// A real of 14 digits made from seed, with an exponent that varies.
void appendReal(Bytes& out, uint32_t seed) {
    out.push_back(seed % 7 == 0 ? 0x80 : 0x00);
    appendWord(out, 0xFC00 + (seed % 41) - 20);
    out.push_back(static_cast<uint8_t>(0x10 + (seed % 9) * 0x10 + seed % 10));
    for (int i = 0; i < 6; ++i) {
        const uint32_t d = (seed >> (i * 3)) + static_cast<uint32_t>(i);
        out.push_back(static_cast<uint8_t>(((d % 10) << 4) | ((d / 10) % 10)));
    }
}

void appendEntry(Bytes& section, uint8_t type, const std::string& name, const Bytes& data) {
    appendWord(section, 4 + name.size());
    appendWord(section, data.size());
    section.push_back(type);
    section.push_back(static_cast<uint8_t>(name.size()));
    section.insert(section.end(), name.begin(), name.end());
    appendWord(section, data.size());
    section.insert(section.end(), data.begin(), data.end());
}

Bytes listOf(size_t n, uint32_t seed) {
    Bytes d;
    appendWord(d, n);
    for (size_t i = 0; i < n; ++i) appendReal(d, seed * 2654435761u + static_cast<uint32_t>(i));
    return d;
}

Bytes matrixOf(int rows, int columns, uint32_t seed) {
    Bytes d = {static_cast<uint8_t>(columns), static_cast<uint8_t>(rows)};
    for (int i = 0; i < rows * columns; ++i)
        appendReal(d, seed * 40503u + static_cast<uint32_t>(i));
    return d;
}

// Program text: letters, digits, operators and line ends, as tokens.
Bytes programOf(size_t n, uint32_t seed) {
    static const char kText[] = "A+B*2:Disp X:If X>3:Then:Y-1\x1cY:End:";
    Bytes d;
    appendWord(d, n);
    for (size_t i = 0; i < n; ++i) {
        const char c = kText[(i + seed) % (sizeof kText - 1)];
        d.push_back(c == ':' ? 0x0A : static_cast<uint8_t>(c));
    }
    return d;
}

// The file set: each file about 42 KB, a third each led by lists,
// matrices and programs.
bool writeFiles(std::vector<std::string>& names) {
    for (int f = 0; f < kFiles; ++f) {
        Bytes section;
        const auto seed = static_cast<uint32_t>(f + 1);
        switch (f % 3) {
            case 0:
                appendEntry(section, 4, "L1", listOf(2800, seed));
                appendEntry(section, 4, "L2", listOf(1300, seed + 100));
                break;
            case 1:
                appendEntry(section, 6, "A", matrixOf(50, 50, seed));
                appendEntry(section, 6, "B", matrixOf(40, 40, seed + 7));
                break;
            default:
                appendEntry(section, 18, "PROG", programOf(30000, seed));
                appendEntry(section, 4, "L3", listOf(1100, seed));
                break;
        }
        const std::string name = "G" + std::to_string(f) + ".47G";
        if (varfile::storeWithoutAsking(name, varfile::kind::kGrouped, section.data(),
                                        section.size(), true) != link::status::kDone) {
            std::fprintf(stderr, "cannot write %s (%zu bytes)\n", name.c_str(), section.size());
            return false;
        }
        names.push_back(name);
    }
    return true;
}

long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// korvex WORDS... with standard output to outPath; seconds taken, or -1.
double runKorvex(const std::vector<std::string>& words, const std::string& outPath) {
    std::vector<const char*> argv = {"korvex"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    std::FILE* err = std::fopen("/dev/null", "w");
    if (out == nullptr || err == nullptr) return -1;
    const auto start = Clock::now();
    const int status = app::runCommandWord(static_cast<int>(argv.size()), argv.data(), out, err);
    std::fclose(out);
    const double seconds = bench::secondsSince(start);
    std::fclose(err);
    return status == 0 ? seconds : -1;
}

// cat of from into to; seconds taken, or -1.
double runCat(const std::string& from, const std::string& to) {
    const auto start = Clock::now();
    const bool ok = bench::runTool({"cat", from.c_str()}, to.c_str());
    const double seconds = bench::secondsSince(start);
    return ok ? seconds : -1;
}

struct Job {
    const char* what;
    std::vector<std::string> words;  // the files are added behind
    std::string output;              // the file the output lands in
    bool toStandardOutput;           // else to the printer file of --printer
    double best = 1e9;
    double bestCat = 1e9;
    long bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (argc > 2) {
        std::vector<std::string> kept;
        return ::chdir(argv[2]) == 0 && writeFiles(kept) ? 0 : 1;
    }
    char dir[] = "/tmp/korvex-print-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
    std::vector<std::string> names;
    if (!writeFiles(names)) return 1;

    std::vector<Job> jobs = {
        {"korvex print --kind lj",
         {"print", "--kind", "lj", "--printer", "out.prn"},
         "out.prn",
         false},
        {"korvex print --kind ep",
         {"print", "--kind", "ep", "--printer", "out.prn"},
         "out.prn",
         false},
        {"korvex show", {"show"}, "out.txt", true},
    };
    for (int run = 0; run < runs; ++run) {
        for (Job& job : jobs) {
            std::remove(job.output.c_str());
            std::vector<std::string> words = job.words;
            words.insert(words.end(), names.begin(), names.end());
            const double took = runKorvex(words, job.toStandardOutput ? job.output : "rows.txt");
            const double copied = runCat(job.output, "copy.out");
            if (took < 0 || copied < 0) {
                std::fprintf(stderr, "%s failed\n", job.what);
                return 1;
            }
            job.bytes = fileSize(job.output);
            job.best = std::min(job.best, took);
            job.bestCat = std::min(job.bestCat, copied);
        }
    }
    std::printf(
        "%d group files, %ld bytes; best of %d interleaved runs\n", kFiles,
        [&] {
            long total = 0;
            for (const std::string& n : names) total += fileSize(n);
            return total;
        }(),
        runs);
    for (const Job& job : jobs) {
        const long bytes = job.bytes;
        std::printf("%-24s %9ld bytes out  %7.3f s (%5.2f ns a byte)  cat %6.3f s  ratio %5.1fx\n",
                    job.what, bytes, job.best, job.best * 1e9 / static_cast<double>(bytes),
                    job.bestCat, job.best / job.bestCat);
    }
    for (const std::string& n : names) std::remove(n.c_str());
    for (const char* f : {"out.prn", "out.txt", "copy.out", "rows.txt"}) std::remove(f);
    ::chdir("/");
    ::rmdir(dir);
    return 0;
}
