// zq47sim: a simulated ZQ-47 calculator on the calculator's end of a virtual
// cable file, for using and checking the program without a calculator.

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sim/calc_faults.h"
#include "sim/calc_port.h"
#include "sim/calc_script.h"
#include "sim/calc_session.h"
#include "sim/calculator.h"

namespace {

// Printed by --help ahead of kScriptHelp and faultHelp(), in that order, because the text points
// the reader to script lines and fault syntax "below". The defaults quoted here (3000, 500, 0) are
// set separately in Options, so a change in one place needs the same change in the other.
const char kUsage[] =
    "Usage: zq47sim --cable PATH [options]\n"
    "Runs a simulated ZQ-47 calculator on the calculator's end of a virtual cable\n"
    "file (the program's port set to cable:PATH). It serves whatever the program\n"
    "begins (sending variables or a backup to it, asking for its display) and\n"
    "sends what its user is told to send. Stop it with Ctrl-C or SIGTERM; SIGUSR1\n"
    "makes its user press SEND with the whole memory (as --send-all) while it runs.\n"
    "\n"
    "  --cable PATH            the cable file (created when missing)\n"
    "  --dir DIR               load the memory from the variable files *.47? in DIR\n"
    "                          (backup files there are left out)\n"
    "  --load FILE             load one variable file; a backup file replaces the\n"
    "                          memory\n"
    "  --display FILE          the display image: exactly 1024 bytes, 64 rows of 16,\n"
    "                          top row first, leftmost pixel in the high bit,\n"
    "                          1 = dark\n"
    "  --policy P              what to do with every variable the program sends:\n"
    "                          accept (default), skip (reason 2) or refuse\n"
    "  --policy-for NAME=P     the same for one variable (a backup is BACKUP)\n"
    "  --refuse-reason N       the reason byte of a refusal (default 1)\n"
    "  --send NAME[,NAME...]   press SEND with these variables\n"
    "  --send-all              press SEND with the whole memory\n"
    "  --send-backup           send the whole memory as a backup\n"
    "  --send-screen           press the print-screen key (a 1024-byte image)\n"
    "  --fault FAULT           commit a fault; repeatable (written as below)\n"
    "  --script FILE           then run the actions in FILE (below)\n"
    "  --packet-wait MS        how long to wait for the program's next packet inside\n"
    "                          a conversation (default 3000)\n"
    "  --retry MS              try a send nobody takes again every MS ms\n"
    "                          (default 500)\n"
    "  --tries N               give such a send up after N tries (default 0: never)\n"
    "  --once                  end after the sends and the script, or after one\n"
    "                          conversation when there are none\n"
    "  --save-dir DIR          save the memory to DIR when the calculator stops\n"
    "  --save-as files|group   one file per variable, NAME.47x (default), or all of\n"
    "                          them in MEMORY.47G; a backup kept as it came is\n"
    "                          BACKUP.47B\n"
    "  --quiet                 print nothing but errors\n"
    "  --help                  this text\n"
    "\n"
    "Sends wait until the program listens (its Receive screen). Every conversation\n"
    "is reported on standard output, one line each.\n"
    "\n";

// Follows kUsage directly in the --help output; the blank line that ends kUsage sets the two
// apart.
const char kScriptHelp[] =
    "  Script lines (one action each, '#' starts a comment line):\n"
    "    send NAME[,NAME...]   send-all   send-backup   send-screen\n"
    "    serve [N]             serve N conversations the program begins (default 1)\n"
    "    wait MS               policy P              policy-for NAME P\n"
    "    refuse-reason N       fault FAULT           clear-faults\n"
    "    load FILE             display FILE          save DIR [files|group]\n"
    "    quit\n";

// Writes to standard error whatever --quiet says, and only reports: the caller must still return
// the error itself.
void usageError(const std::string& message) {
    std::fprintf(stderr, "zq47sim: %s\nTry zq47sim --help.\n", message.c_str());
}

// The whole text must be one decimal number within low to high. from_chars takes no leading space
// or '+', and it stops at the first character it cannot use, so "12x" fails because end is not at
// the end of the text. Empty or overflowing text comes back as an error in ec. On failure out
// keeps its old value.
bool toInt(const std::string& text, long low, long high, long& out) {
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

// What main acts on once the whole command line has been read. Policies, the refuse reason and
// faults are not here, as parseOptions puts them straight into the calculator. The numbers are
// long because toInt delivers long; they are checked there to fit an int.
struct Options {
    std::string cable;
    std::string dir;
    std::vector<std::string> loads;
    std::string display;
    std::vector<zq47::CalcAction> sends;
    std::string script;
    std::string saveDir;
    zq47::SaveLayout saveAs = zq47::SaveLayout::FilePerVariable;
    bool once = false;
    bool quiet = false;
    long packetWait = 3000;
    long retry = 500;
    long tries = 0;
};

// 0 to go on, 1 for a usage error, 2 after --help.
int parseOptions(int argc, char** argv, Options& o, zq47::Calculator& calc) {
    using K = zq47::CalcAction::Kind;
    // Options are handled from left to right, so the first wrong one ends the run, and a later
    // --dir or --policy replaces an earlier one while --load, --send and --fault add up.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so that the loop does
        // not read it as an option. It is taken as it stands: "--cable --quiet" makes "--quiet"
        // the path.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                usageError(arg + " needs a value");
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        // Ends the parsing at once, so --help works without --cable; an error in an earlier option
        // still comes first.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kScriptHelp, stdout);
            std::fputs(zq47::faultHelp(), stdout);
            return 2;
        } else if (arg == "--cable") {
            if (!value(o.cable)) return 1;
        } else if (arg == "--dir") {
            if (!value(o.dir)) return 1;
        } else if (arg == "--load") {
            if (!value(v)) return 1;
            o.loads.push_back(v);
        } else if (arg == "--display") {
            if (!value(o.display)) return 1;
        } else if (arg == "--policy") {
            zq47::Policy p;
            if (!value(v)) return 1;
            if (!zq47::parsePolicy(v, p)) {
                usageError("--policy is accept, skip or refuse");
                return 1;
            }
            calc.setPolicy(p);
        } else if (arg == "--policy-for") {
            zq47::Policy p;
            if (!value(v)) return 1;
            // Split at the last '=', so that a name may itself contain one: "A=B=skip" sets the
            // policy skip for "A=B". An empty name, as in "=skip", is an error.
            size_t eq = v.rfind('=');
            if (eq == std::string::npos || eq == 0 || !zq47::parsePolicy(v.substr(eq + 1), p)) {
                usageError("--policy-for takes NAME=accept|skip|refuse");
                return 1;
            }
            calc.setPolicyFor(v.substr(0, eq), p);
        } else if (arg == "--refuse-reason") {
            long n = 0;
            if (!value(v)) return 1;
            if (!toInt(v, 0, 255, n)) {
                usageError("--refuse-reason takes 0 to 255");
                return 1;
            }
            calc.setRefuseReason(static_cast<uint8_t>(n));
        } else if (arg == "--send") {
            if (!value(v)) return 1;
            zq47::CalcAction a;
            a.kind = K::SendVariables;
            a.names = zq47::splitNames(v);
            // An empty list must not get through, since SendVariables without names means the
            // whole memory.
            if (a.names.empty()) {
                usageError("--send needs variable names");
                return 1;
            }
            o.sends.push_back(a);
        } else if (arg == "--send-all" || arg == "--send-backup" || arg == "--send-screen") {
            zq47::CalcAction a;
            // --send-all is a SendVariables action whose names are left empty. The sends go into
            // one list whatever their kind, which keeps them in command-line order.
            a.kind = arg == "--send-all"      ? K::SendVariables
                     : arg == "--send-backup" ? K::SendBackup
                                              : K::SendScreen;
            o.sends.push_back(a);
        } else if (arg == "--fault") {
            zq47::Fault f;
            std::string error;
            if (!value(v)) return 1;
            if (!zq47::parseFault(v, f, error)) {
                usageError("--fault " + v + ": " + error);
                return 1;
            }
            calc.faults().add(f);
        } else if (arg == "--script") {
            if (!value(o.script)) return 1;
        } else if (arg == "--packet-wait" || arg == "--retry" || arg == "--tries") {
            long n = 0;
            if (!value(v)) return 1;
            // One limit serves all three options: 24 hours is 86,400,000 ms, which fits a 32-bit
            // int, so the casts to int in main lose nothing.
            if (!toInt(v, 0, 24L * 3600 * 1000, n)) {
                usageError(arg + " takes a number");
                return 1;
            }
            (arg == "--packet-wait" ? o.packetWait : arg == "--retry" ? o.retry : o.tries) = n;
        } else if (arg == "--once") {
            o.once = true;
        } else if (arg == "--save-dir") {
            if (!value(o.saveDir)) return 1;
        } else if (arg == "--save-as") {
            if (!value(v)) return 1;
            if (v == "group") {
                o.saveAs = zq47::SaveLayout::GroupFile;
            } else if (v == "files") {
                o.saveAs = zq47::SaveLayout::FilePerVariable;
            } else {
                usageError("--save-as is files or group");
                return 1;
            }
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else {
            usageError("unknown option " + arg);
            return 1;
        }
    }
    // Checked after the loop because the options may come in any order.
    if (o.cable.empty()) {
        usageError("--cable PATH is required");
        return 1;
    }
    return 0;
}

}  // namespace

// Everything that can fail on bad input (options, save directory, variable files, display, script)
// is dealt with before the cable is attached. The exit status is 2 for a usage, save directory or
// script error, 1 when loading, attaching or saving fails, and 0 otherwise.
int main(int argc, char** argv) {
    zq47::Calculator calc;
    Options o;
    int parsed = parseOptions(argc, argv, o, calc);
    // The codes are not passed on as they are: a usage error (1) becomes exit status 2, and --help
    // (2) becomes 0.
    if (parsed != 0) return parsed == 2 ? 0 : 2;
    // Found out at the start, not when the memory is to be saved at the stop
    // and would be lost.
    if (!o.saveDir.empty()) {
        const std::string problem = zq47::saveDirProblem(o.saveDir);
        if (!problem.empty()) {
            std::fprintf(stderr, "zq47sim: --save-dir %s\n", problem.c_str());
            return 2;
        }
    }

    if (!o.dir.empty()) {
        std::vector<std::string> problems;
        int loaded = calc.loadDirectory(o.dir, &problems);
        // A file that could not be loaded is reported but does not stop the run; only an
        // unreadable directory does.
        for (const auto& p : problems) std::fprintf(stderr, "zq47sim: %s\n", p.c_str());
        if (loaded < 0) return 1;
    }
    // Loaded after --dir wherever the options stood, so these files win over variables of the same
    // name from the directory, and a backup file replaces all that was loaded before it. Unlike in
    // --dir, one bad file ends the run.
    for (const auto& path : o.loads) {
        std::string error;
        if (calc.loadVarFile(path, &error) != 0) {
            std::fprintf(stderr, "zq47sim: %s\n", error.c_str());
            return 1;
        }
    }
    if (!o.display.empty()) {
        std::string error;
        if (calc.loadDisplay(o.display, &error) != 0) {
            std::fprintf(stderr, "zq47sim: %s\n", error.c_str());
            return 1;
        }
    }
    // The command-line sends are in the list before the script is read, as the help promises the
    // script's actions after them.
    std::vector<zq47::CalcAction> actions = o.sends;
    if (!o.script.empty()) {
        std::string error;
        if (!zq47::loadScript(o.script, actions, error)) {
            std::fprintf(stderr, "zq47sim: %s\n", error.c_str());
            return 2;
        }
    }
    if (o.once) {
        // Quit has to be the last action, so it is added after the sends and the script. With
        // "--send A --once" the list is SendVariables, Quit; with --once alone it is the default
        // action, which serves one conversation, and then Quit.
        if (actions.empty()) actions.push_back(zq47::CalcAction{});  // serve 1
        zq47::CalcAction quit;
        quit.kind = zq47::CalcAction::Kind::Quit;
        actions.push_back(quit);
    }
    calc.setPacketWaitMs(static_cast<int>(o.packetWait));

    zq47::CalcWire wire;
    if (!wire.attach(o.cable)) {
        std::fprintf(stderr, "zq47sim: %s: cannot attach to the cable\n", o.cable.c_str());
        return 1;
    }
    zq47::WirePort port(wire);
    zq47::CalcSession session(calc);
    session.setSendRetry(static_cast<int>(o.retry), static_cast<int>(o.tries));
    for (auto& a : actions) session.enqueue(a);
    if (!o.quiet) {
        // With --quiet neither listener is set, so the session's records and log lines are not
        // printed.
        session.setRecordListener([](const zq47::ConversationRecord& r) {
            std::printf("%s\n", zq47::describeRecord(r).c_str());
            // Standard output is buffered in blocks when it goes to a pipe or a file; the flush
            // lets a reading program see each line as it happens.
            std::fflush(stdout);
        });
        session.setLogListener([](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    }

    // SIGINT and SIGTERM are taken by a thread of their own, which stops the
    // session at its next wait; SIGUSR1 makes the simulated user press SEND
    // with the whole memory, as --send-all does at the start. Nothing runs in
    // a signal handler.
    sigset_t watchedSignals;
    sigemptyset(&watchedSignals);
    sigaddset(&watchedSignals, SIGINT);
    sigaddset(&watchedSignals, SIGTERM);
    sigaddset(&watchedSignals, SIGUSR1);
    // The signals must be blocked before the watcher starts: a new thread inherits the mask, and a
    // signal left unblocked in some thread could take its default action and end the process
    // without saving.
    pthread_sigmask(SIG_BLOCK, &watchedSignals, nullptr);
    // Both are shared between the watcher and the main thread, hence atomic: done tells the
    // watcher to end, and caught tells main that SIGINT or SIGTERM came.
    std::atomic<bool> done{false};
    std::atomic<int> caught{0};
    const bool quiet = o.quiet;
    std::thread watcher([&] {
        // The wait is cut into slices of 100 ms so that the watcher looks at done again even when
        // no signal comes; the join below is held up by about one slice at most.
        timespec slice{0, 100 * 1000 * 1000};
        while (!done) {
            // Gives the signal's number, or -1 when the slice runs out; -1 matches neither branch
            // and the loop goes round again.
            int sig = sigtimedwait(&watchedSignals, nullptr, &slice);
            if (sig == SIGUSR1) {
                // An empty list of names stands for the whole memory.
                session.pressSend({});
                if (!quiet) {
                    std::printf("zq47sim: SIGUSR1: SEND with the whole memory\n");
                    std::fflush(stdout);
                }
            } else if (sig > 0) {
                // The watcher keeps running after this, so a second Ctrl-C is taken here too and
                // only repeats the request.
                caught = sig;
                session.requestStop();
            }
        }
    });

    if (!o.quiet) {
        std::printf("zq47sim: on %s with %zu variable(s) in memory%s\n", o.cable.c_str(),
                    calc.variables().size(), calc.holdsForeignBackup() ? " (a backup)" : "");
        std::fflush(stdout);
    }
    // Blocks the main thread until the session ends, by a Quit action or by the watcher's
    // requestStop().
    session.run(port);
    // Must be set before the join, which would otherwise wait for ever when the session ended
    // without a signal.
    done = true;
    watcher.join();
    wire.release();
    std::string error;
    // Reached both after a signal and after a normal end. The signals are still blocked and the
    // watcher is gone, so another Ctrl-C cannot cut the saving short.
    if (!o.saveDir.empty()) {
        std::vector<std::string> written;
        if (calc.saveVarFiles(o.saveDir, o.saveAs, &written, &error) != 0) {
            std::fprintf(stderr, "zq47sim: %s\n", error.c_str());
            return 1;
        }
        if (!o.quiet) {
            std::printf("zq47sim: saved %zu file(s) to %s\n", written.size(), o.saveDir.c_str());
        }
    }
    // SIGUSR1 does not set caught, so this line appears only when SIGINT or SIGTERM was taken.
    if (!o.quiet && caught != 0) std::printf("zq47sim: stopped\n");
    return 0;
}
