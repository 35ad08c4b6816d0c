#include "app/demo.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/full_screen.h"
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

// Starts argv[0] with the arguments behind it: standard input from
// /dev/null, standard output and error into output (a descriptor the caller
// closes), in a process group of its own so that the terminal's signals are
// korvex's alone, with the signal dispositions and mask a fresh process has,
// and told to end when korvex ends, however it ends. -1 when it cannot be
// started.
pid_t startChild(const std::vector<std::string>& args, int output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0) return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        setpgid(0, 0);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE, SIGTSTP, SIGTTIN,
                        SIGTTOU, SIGWINCH, SIGCHLD}) {
            signal(sig, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(input);
    return pid;
}

// The exit status of a child that has ended, or -1 while it runs.
int endedStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a program to its end; its exit status, or -1 when it could not start.
int runToEnd(const std::vector<std::string>& args, int output) {
    const pid_t pid = startChild(args, output);
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The simulated calculator, stopped (and so its memory saved) when it goes.
class DemoCalculator {
  public:
    DemoCalculator() = default;
    DemoCalculator(const DemoCalculator&) = delete;
    DemoCalculator& operator=(const DemoCalculator&) = delete;
    ~DemoCalculator() { stop(); }

    bool start(const std::vector<std::string>& args, int log) {
        pid_ = startChild(args, log);
        return pid_ > 0;
    }
    pid_t pid() const { return pid_; }

    // False once it has ended on its own; its status is then in status().
    bool running() {
        if (pid_ <= 0) return false;
        const int status = endedStatus(pid_);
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
        int status = 0;
        waitpid(pid_, &status, 0);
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

// The last lines of the calculator's log, for a calculator that would not
// start.
std::string logTail(const fs::path& log) {
    std::ifstream in(log);
    std::string line;
    std::string tail;
    while (std::getline(in, line)) tail = line;
    return tail;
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

// The configuration file korvex keeps its settings in only when it exists:
// an empty record, so that the demo's settings last from run to run.
bool makeConfigFile(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return true;
    std::ofstream out(path, std::ios::binary);
    const std::string zeros(kConfigRecordSize, '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    return static_cast<bool>(out.flush());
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
    const std::string simulator = findProgram("zq47sim");
    const std::string samples = findProgram("korvex_samples");
    for (const auto& [name, path] :
         {std::pair{"zq47sim", &simulator}, {"korvex_samples", &samples}}) {
        if (path->empty()) {
            demoError(std::string(name) + " is neither beside korvex nor on PATH");
            return 1;
        }
    }

    std::error_code ec;
    std::string error;
    fs::path dir;
    if (options.keep) {
        dir = fs::absolute(options.dir, ec);
        if (!ec) fs::create_directories(dir, ec);
        if (ec) {
            demoError("cannot make " + options.dir.string() + ": " + ec.message());
            return 1;
        }
    } else {
        dir = makeScratchDir(error);
        if (dir.empty()) {
            demoError(error);
            return 1;
        }
    }
    // A scratch directory goes again when the demo ends before it ran.
    const auto giveUp = [&](const std::string& message) {
        demoError(message);
        if (!options.keep) fs::remove_all(dir, ec);
        return 1;
    };
    const fs::path data = dir / "data";
    const fs::path calc = dir / "calc";
    const fs::path printout = dir / "printout";
    const fs::path cable = dir / "cable";
    const fs::path pidFile = dir / "zq47sim.pid";
    const fs::path logFile = dir / "zq47sim.log";
    for (const fs::path& sub : {data, calc, printout}) {
        fs::create_directories(sub, ec);
        if (ec) return giveUp("cannot make " + sub.string() + ": " + ec.message());
    }

    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) return giveUp("cannot write " + logFile.string() + ": " + std::strerror(errno));
    if (isEmptyDir(data) && runToEnd({samples, data.string()}, log) != 0) {
        close(log);
        return giveUp("korvex_samples could not write the sample files (see " + logFile.string() +
                      ")");
    }
    if (!makeConfigFile(data / "KORVEXP.CF")) {
        close(log);
        return giveUp("cannot write " + (data / "KORVEXP.CF").string());
    }
    Listing before = listing(data);

    // The calculator's memory: what it saved last time, or at first the
    // variables of the sample DEMO.47g, so that it has something to send.
    std::vector<std::string> simArgs = {simulator, "--cable", cable.string()};
    if (isEmptyDir(calc) && fs::exists(data / "DEMO.47g", ec)) {
        simArgs.insert(simArgs.end(), {"--load", (data / "DEMO.47g").string()});
    } else {
        simArgs.insert(simArgs.end(), {"--dir", calc.string()});
    }
    simArgs.insert(simArgs.end(), {"--save-dir", calc.string()});
    fs::remove(cable, ec);
    DemoCalculator calculator;
    const bool started = calculator.start(simArgs, log);
    close(log);
    if (!started) return giveUp("cannot start " + simulator + ": " + std::strerror(errno));
    if (!waitForCable(calculator, cable)) {
        calculator.stop();
        return giveUp("the simulated calculator did not start: " + logTail(logFile));
    }
    std::ofstream(pidFile) << calculator.pid() << '\n';

    setenv("KORVEX_LPT1", ("cable:" + cable.string()).c_str(), 1);
    setenv("KORVEX_PRINTER", ("preview:" + printout.string()).c_str(), 1);
    const fs::path previousDir = fs::current_path(ec);
    if (chdir(data.c_str()) != 0) {
        calculator.stop();
        return giveUp("cannot change to " + data.string() + ": " + std::strerror(errno));
    }
    std::vector<const char*> programArgv = {argv[0]};
    for (const std::string& arg : options.programArgs) programArgv.push_back(arg.c_str());
    const int status = runFullScreen(static_cast<int>(programArgv.size()), programArgv.data(),
                                     [&calculator](uint16_t key) {
                                         if (key == platform::keys::kF9) calculator.pressSend();
                                     });

    const bool endedEarly = !calculator.running();
    calculator.stop();
    fs::remove(pidFile, ec);
    fs::remove(cable, ec);
    if (!previousDir.empty() && chdir(previousDir.c_str()) != 0) {
        // The start directory is gone: nothing below needs it.
    }

    if (endedEarly) {
        demoError("the simulated calculator had ended (status " +
                  std::to_string(calculator.status()) + "): see " + logFile.string());
    }
    Listing after = listing(data);
    before.erase("KORVEXP.CF");
    after.erase("KORVEXP.CF");
    const size_t pages = pageCount(printout);
    if (!options.keep && before == after && pages == 0) {
        fs::remove_all(dir, ec);
        std::printf(
            "korvex demo: the simulated calculator has stopped; nothing was saved or printed,\n"
            "so the demo directory %s is removed.\n",
            dir.c_str());
        return status;
    }
    std::printf("korvex demo: the simulated calculator has stopped.\n");
    std::printf("  files:          %s\n", data.c_str());
    std::printf("  calculator:     %s (its memory)\n", calc.c_str());
    std::printf("  printed pages:  %s (%zu)\n", printout.c_str(), pages);
    if (!options.keep) {
        std::printf(
            "The demo directory is kept for what was saved or printed; remove it with\n"
            "  rm -r %s\n",
            dir.c_str());
    }
    return status;
}

}  // namespace korvex::app
