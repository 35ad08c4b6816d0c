#include "app/demo.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/full_screen.h"
#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"
#include "platform/process/child_process.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/ncurses_terminal.h"

namespace korvex::app {

namespace {

namespace fs = std::filesystem;

const char kDemoUsage[] =
    "usage: korvex demo [--keep DIR] [c1|c2|c3|c4] [ep|lj]\n"
    "Runs the full-screen program on the simulated calculator (zq47sim, found\n"
    "beside korvex or on PATH) on a virtual cable as LPT1, in a demo directory\n"
    "of sample files: data/ (where korvex starts, with its KORVEXP.CF), calc/\n"
    "(the calculator's memory), printout/ (printed pages as PNG files).\n"
    "F9 on the main menu makes the calculator send its whole memory as soon as\n"
    "a Receive screen waits (as 'scripts/calc.sh send' does from a shell).\n"
    "At exit the calculator is stopped and the demo says where its files are.\n"
    "  --keep DIR  the demo directory is DIR, made when missing and kept, so\n"
    "              that a later run goes on where this one ended (otherwise a\n"
    "              scratch directory, removed at exit unless a file was saved\n"
    "              or a page printed)\n"
    "The other arguments are those of the full-screen program.\n";

constexpr auto kCableWait = std::chrono::seconds(5);
constexpr auto kStopWait = std::chrono::seconds(3);
constexpr size_t kCableSize = 4096;
constexpr size_t kConfigRecordSize = 77;

void demoError(const std::string& message) {
    std::fprintf(stderr, "korvex demo: %s\n", message.c_str());
}

int usageError(const std::string& message) {
    demoError(message);
    std::fputs("Try 'korvex demo --help'.\n", stderr);
    return 2;
}

// A program of the package: beside korvex itself, else on PATH; empty when
// neither has it.
std::string findProgram(const std::string& name) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        const fs::path beside = fs::path(self).parent_path() / name;
        if (access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return {};
}

// Runs a program to its end, its output into output; its exit status, or -1
// when it could not start.
int runToEnd(const std::vector<std::string>& args, int output) {
    platform::ChildOptions options;
    options.output = output;
    int error = 0;
    const pid_t pid = platform::startChild(args[0], args, options, error);
    if (pid < 0) return -1;
    return platform::waitForChild(pid);
}

// The simulated calculator, stopped (and so its memory saved) when it goes.
class DemoCalculator {
  public:
    DemoCalculator() = default;
    DemoCalculator(const DemoCalculator&) = delete;
    DemoCalculator& operator=(const DemoCalculator&) = delete;
    ~DemoCalculator() { stop(); }

    // Its output goes into log; it is told to end when korvex ends, however
    // korvex ends. False, with the reason in error, when it cannot start.
    bool start(const std::vector<std::string>& args, int log, int& error) {
        platform::ChildOptions options;
        options.output = log;
        options.endWithParent = true;
        pid_ = platform::startChild(args[0], args, options, error);
        return pid_ > 0;
    }
    pid_t pid() const { return pid_; }

    // False once it has ended on its own; its status is then in status().
    bool running() {
        if (pid_ <= 0) return false;
        const int status = platform::endedChildStatus(pid_);
        if (status < 0) return true;
        status_ = status;
        pid_ = -1;
        return false;
    }
    int status() const { return status_; }

    // Its user presses SEND with the whole memory.
    void pressSend() const {
        if (pid_ > 0) kill(pid_, SIGUSR1);
    }

    // SIGTERM, some seconds to save its memory and end, then SIGKILL.
    void stop() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kStopWait;
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!running()) return;
        kill(pid_, SIGKILL);
        platform::waitForChild(pid_);
        status_ = 128 + SIGKILL;
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// What a directory holds: each name with its size and modification time.
using Listing = std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>;

Listing listing(const fs::path& dir) {
    Listing files;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        std::error_code timeError;
        const uintmax_t size = it->file_size(sizeError);
        const fs::file_time_type time = it->last_write_time(timeError);
        files[it->path().filename().string()] = {sizeError ? 0 : size, time};
    }
    return files;
}

bool isEmptyDir(const fs::path& dir) {
    std::error_code ec;
    return fs::is_empty(dir, ec) || ec;
}

// The scratch directory: a new one under TMPDIR (or /tmp).
fs::path makeScratchDir(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
    pattern += "/korvex-demo-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a directory like " + pattern + ": " + std::strerror(errno);
        return {};
    }
    std::error_code ec;
    const fs::path dir = fs::absolute(pattern, ec);
    return ec ? fs::path(pattern) : dir;
}

// The demo's own file calls go through the file layer as the program's do;
// nobody is asked after a device failure (the full screen is not up yet, or
// no longer), the call just fails.
template <typename Call>
auto quietly(Call&& call) {
    return platform::diskCall(platform::OnDiskError::kReportNothing, std::forward<Call>(call));
}

// Why the last file call failed, for a message.
std::string lastFailure() {
    const int err = platform::dosLastErrno();
    return err != 0 ? std::strerror(err) : "refused";
}

// The directory and those above it, made where missing: the empty string, or
// what failed.
std::string makeDirectories(const fs::path& dir) {
    const auto made = quietly([&] { return platform::dosMakeDirs(dir.string()); });
    if (made.value && !made.cancelled) return {};
    return "cannot make " + dir.string() + ": " + lastFailure();
}

// A new file at path for writing (one there is cut to nothing), or, with
// exclusive set, only when none is there; kNoFile otherwise.
platform::FileHandle createFile(const fs::path& path, bool exclusive) {
    return platform::diskCall(
               platform::OnDiskError::kReportNothing,
               [&] { return platform::dosCreate(path.string(), exclusive); },
               [](platform::FileHandle& h) { h = platform::kNoFile; })
        .value;
}

// Writes bytes into the file and closes it; false on any failure.
bool writeAndClose(platform::FileHandle& file, const std::string& bytes) {
    const long size = static_cast<long>(bytes.size());
    const auto written = quietly([&] { return platform::dosWrite(file, bytes.data(), size); });
    const auto closed = quietly([&] { return platform::dosClose(file); });
    return !written.cancelled && written.value == size && !closed.cancelled && closed.value;
}

// The last line of the calculator's log, for a calculator that would not
// start.
std::string logTail(const fs::path& log) {
    platform::FileHandle file = platform::diskOpen(log.string(), platform::OpenMode::Read,
                                                   platform::OnDiskError::kReportNothing)
                                    .value;
    std::string text;
    char buffer[512];
    for (;;) {
        const auto got = quietly([&] { return platform::dosRead(file, buffer, sizeof buffer); });
        if (got.cancelled || got.value <= 0) break;
        text.append(buffer, static_cast<size_t>(got.value));
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t lineStart = text.rfind('\n');
    return lineStart == std::string::npos ? text : text.substr(lineStart + 1);
}

// The configuration file korvex keeps its settings in only when it exists:
// an empty record, so that the demo's settings last from run to run. One
// that is there is kept.
bool makeConfigFile(const fs::path& path) {
    platform::FileHandle file = createFile(path, true);
    if (file == platform::kNoFile) {
        return platform::dosLastError() == platform::DosError::FileExists;
    }
    return writeAndClose(file, std::string(kConfigRecordSize, '\0'));
}

// The cable file made by the calculator, or false when it ended or did not
// make it in time.
bool waitForCable(DemoCalculator& calculator, const fs::path& cable) {
    const auto deadline = std::chrono::steady_clock::now() + kCableWait;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        if (fs::file_size(cable, ec) == kCableSize && !ec) return true;
        if (!calculator.running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

size_t pageCount(const fs::path& printout) {
    size_t pages = 0;
    for (const auto& [name, info] : listing(printout)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) ++pages;
    }
    return pages;
}

struct DemoOptions {
    bool keep = false;
    fs::path dir;
    std::vector<std::string> programArgs;
};

// 0 to go on, else the exit status (help, or a usage error).
int parseDemoArgs(int argc, const char* const* argv, DemoOptions& options, bool& done) {
    done = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kDemoUsage, stdout);
            done = true;
            return 0;
        }
        if (arg == "--keep") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return usageError("--keep needs a directory");
            options.keep = true;
            options.dir = argv[++i];
            continue;
        }
        if (!isProgramWord(arg)) {
            return usageError("unknown argument '" + std::string(arg) + "'");
        }
        options.programArgs.emplace_back(arg);
    }
    return 0;
}

// The programs of the package the demo runs.
struct DemoPrograms {
    std::string simulator;
    std::string samples;
};

// Both found, or false after saying which is missing.
bool findDemoPrograms(DemoPrograms& programs) {
    programs.simulator = findProgram("zq47sim");
    programs.samples = findProgram("korvex_samples");
    for (const auto& [name, path] :
         {std::pair{"zq47sim", &programs.simulator}, {"korvex_samples", &programs.samples}}) {
        if (path->empty()) {
            demoError(std::string(name) + " is neither beside korvex nor on PATH");
            return false;
        }
    }
    return true;
}

// The demo directory and the places in it.
struct DemoPlaces {
    fs::path dir;
    fs::path data;
    fs::path calc;
    fs::path printout;
    fs::path cable;
    fs::path pidFile;
    fs::path logFile;
};

DemoPlaces placesIn(const fs::path& dir) {
    return {dir,           dir / "data",        dir / "calc",       dir / "printout",
            dir / "cable", dir / "zq47sim.pid", dir / "zq47sim.log"};
}

// The demo directory: the one --keep names, made when missing, or a new
// scratch directory. Empty after saying why it could not be had.
fs::path makeDemoDir(const DemoOptions& options) {
    std::error_code ec;
    if (!options.keep) {
        std::string error;
        const fs::path dir = makeScratchDir(error);
        if (dir.empty()) demoError(error);
        return dir;
    }
    const fs::path dir = fs::absolute(options.dir, ec);
    if (ec) {
        demoError("cannot make " + options.dir.string() + ": " + ec.message());
        return {};
    }
    if (const std::string failure = makeDirectories(dir); !failure.empty()) {
        demoError(failure);
        return {};
    }
    return dir;
}

// The three directories, the sample files in data/ when it is empty and the
// configuration file beside them; the empty string, or what failed. The
// samples' output goes into log.
std::string prepareDemoDir(const DemoPlaces& places, const DemoPrograms& programs, int log) {
    for (const fs::path& sub : {places.data, places.calc, places.printout}) {
        if (std::string failure = makeDirectories(sub); !failure.empty()) return failure;
    }
    if (isEmptyDir(places.data) && runToEnd({programs.samples, places.data.string()}, log) != 0) {
        return "korvex_samples could not write the sample files (see " + places.logFile.string() +
               ")";
    }
    if (!makeConfigFile(places.data / "KORVEXP.CF")) {
        return "cannot write " + (places.data / "KORVEXP.CF").string();
    }
    return {};
}

// Starts the calculator on the cable, its output into log, and waits until
// its end of the cable is there; the empty string, or what failed. Its
// memory: what it saved last time, or at first the variables of the sample
// DEMO.47g, so that it has something to send.
std::string startDemoCalculator(DemoCalculator& calculator, const DemoPlaces& places,
                                const DemoPrograms& programs, int log) {
    std::error_code ec;
    std::vector<std::string> simArgs = {programs.simulator, "--cable", places.cable.string()};
    if (isEmptyDir(places.calc) && fs::exists(places.data / "DEMO.47g", ec)) {
        simArgs.insert(simArgs.end(), {"--load", (places.data / "DEMO.47g").string()});
    } else {
        simArgs.insert(simArgs.end(), {"--dir", places.calc.string()});
    }
    simArgs.insert(simArgs.end(), {"--save-dir", places.calc.string()});
    fs::remove(places.cable, ec);
    int error = 0;
    if (!calculator.start(simArgs, log, error)) {
        return "cannot start " + programs.simulator + ": " + std::strerror(error);
    }
    if (!waitForCable(calculator, places.cable)) {
        calculator.stop();
        return "the simulated calculator did not start: " + logTail(places.logFile);
    }
    platform::FileHandle pidFile = createFile(places.pidFile, false);
    if (pidFile != platform::kNoFile) {
        // Only for a shell to find the calculator: the demo goes on without.
        writeAndClose(pidFile, std::to_string(calculator.pid()) + "\n");
    }
    return {};
}

// The full-screen program in data/, on the calculator's cable as LPT1 and
// with the printed pages into printout/; F9 makes the calculator send. Its
// exit status, or -1 after saying why it could not start. The directory
// current before is current again after.
int runProgramOnCalculator(const char* argv0, const DemoOptions& options, const DemoPlaces& places,
                           DemoCalculator& calculator) {
    setenv("KORVEX_LPT1", ("cable:" + places.cable.string()).c_str(), 1);
    setenv("KORVEX_PRINTER", ("preview:" + places.printout.string()).c_str(), 1);
    std::error_code ec;
    const fs::path previousDir = fs::current_path(ec);
    if (chdir(places.data.c_str()) != 0) {
        demoError("cannot change to " + places.data.string() + ": " + std::strerror(errno));
        return -1;
    }
    std::vector<const char*> programArgv = {argv0};
    for (const std::string& arg : options.programArgs) programArgv.push_back(arg.c_str());
    const int status = runFullScreen(static_cast<int>(programArgv.size()), programArgv.data(),
                                     [&calculator](uint16_t key) {
                                         if (key == platform::keys::kF9) calculator.pressSend();
                                     });
    if (!previousDir.empty() && chdir(previousDir.c_str()) != 0) {
        // The start directory is gone: nothing after the run needs it.
    }
    return status;
}

// Says where the demo's files are, or, for a scratch directory in which
// nothing was saved or printed, removes it and says so.
void reportDemoEnd(const DemoOptions& options, const DemoPlaces& places, Listing before) {
    Listing after = listing(places.data);
    before.erase("KORVEXP.CF");
    after.erase("KORVEXP.CF");
    const size_t pages = pageCount(places.printout);
    if (!options.keep && before == after && pages == 0) {
        std::error_code ec;
        fs::remove_all(places.dir, ec);
        std::printf(
            "korvex demo: the simulated calculator has stopped; nothing was saved or printed,\n"
            "so the demo directory %s is removed.\n",
            places.dir.c_str());
        return;
    }
    std::printf("korvex demo: the simulated calculator has stopped.\n");
    std::printf("  files:          %s\n", places.data.c_str());
    std::printf("  calculator:     %s (its memory)\n", places.calc.c_str());
    std::printf("  printed pages:  %s (%zu)\n", places.printout.c_str(), pages);
    if (!options.keep) {
        std::printf(
            "The demo directory is kept for what was saved or printed; remove it with\n"
            "  rm -r %s\n",
            places.dir.c_str());
    }
}

}  // namespace

int runDemo(int argc, const char* const* argv) {
    DemoOptions options;
    bool done = false;
    if (const int status = parseDemoArgs(argc, argv, options, done); status != 0 || done) {
        return status;
    }
    if (!platform::stdioAreTerminals()) {
        demoError("standard input and output must be a terminal");
        return 1;
    }
    DemoPrograms programs;
    if (!findDemoPrograms(programs)) return 1;
    const fs::path dir = makeDemoDir(options);
    if (dir.empty()) return 1;
    const DemoPlaces places = placesIn(dir);
    // A scratch directory goes again when the demo ends before it ran.
    const auto giveUp = [&](const std::string& message) {
        if (!message.empty()) demoError(message);
        std::error_code ec;
        if (!options.keep) fs::remove_all(dir, ec);
        return 1;
    };

    platform::FileHandle log = createFile(places.logFile, false);
    if (log == platform::kNoFile) {
        return giveUp("cannot write " + places.logFile.string() + ": " + lastFailure());
    }
    DemoCalculator calculator;
    std::string failure = prepareDemoDir(places, programs, log.descriptor());
    const Listing before = listing(places.data);
    if (failure.empty()) {
        failure = startDemoCalculator(calculator, places, programs, log.descriptor());
    }
    quietly([&] { return platform::dosClose(log); });
    if (!failure.empty()) return giveUp(failure);

    const int status = runProgramOnCalculator(argv[0], options, places, calculator);
    if (status < 0) {
        calculator.stop();
        return giveUp("");
    }
    const bool endedEarly = !calculator.running();
    calculator.stop();
    std::error_code ec;
    fs::remove(places.pidFile, ec);
    fs::remove(places.cable, ec);
    if (endedEarly) {
        demoError("the simulated calculator had ended (status " +
                  std::to_string(calculator.status()) + "): see " + places.logFile.string());
    }
    reportDemoEnd(options, places, before);
    return status;
}

}  // namespace korvex::app
