// Fixture for the command words: a fresh current directory, LPT1 on a
// virtual cable, and the simulated calculator on the other end of it on a
// thread of its own; run() runs a command word in-process as main() would,
// with its output and error streams kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_run.h"
#include "cli/command_terminal.h"
#include "cli/command_words.h"
#include "link/line_driver.h"
#include "platform/port/port_map.h"
#include "sim/calc_session.h"
#include "sim/calculator.h"
#include "tests/support/cable_view.h"
#include "tests/support/port_targets.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/var_file_bytes.h"
#include "varfile/var_file.h"

namespace korvex::command_test {

using korvex::testing::Bytes;

struct CommandRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readAll(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    return text;
}

class CommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_FALSE(cable_.path().empty());
        cli::resetCommandInterrupted();
        link::resetLineDriver();
        testing::setPortTarget(1, cable_.target());
        calc_.setPacketWaitMs(1000);
        // The command words write text in the locale's character set: UTF-8
        // here, whatever the environment, unless a test uses another.
        const char* locale = std::getenv("LC_ALL");
        hadLocale_ = locale != nullptr;
        if (hadLocale_) savedLocale_ = locale;
        useLocale("C.UTF-8");
    }

    void TearDown() override {
        if (hadLocale_) {
            setenv("LC_ALL", savedLocale_.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
        session_.stop();
        link::resetLineDriver();
        testing::clearPortTargets();
    }

    void startCalculator() { ASSERT_TRUE(session_.start(cable_.path())); }

    // LC_ALL for the command words run from now on.
    static void useLocale(const char* locale) { setenv("LC_ALL", locale, 1); }

    // "korvex" followed by the arguments.
    static CommandRun run(const std::vector<std::string>& args) {
        return runPrintingOn(args, nullptr);
    }
    // The same, with a print printing on printer (null: on the one
    // KORVEX_PRINTER names).
    static CommandRun runPrintingOn(const std::vector<std::string>& args,
                                    platform::PrinterBackend* printer) {
        std::vector<const char*> argv = {"korvex"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        CommandRun r;
        r.status =
            app::runCommandWord(static_cast<int>(argv.size()), argv.data(), out, err, printer);
        r.out = readAll(out);
        r.err = readAll(err);
        std::fclose(out);
        std::fclose(err);
        return r;
    }

    static void writeFile(const std::string& name, const Bytes& data,
                          const std::string& comment = "Test file") {
        ASSERT_TRUE(korvex::testing::writeBytes(name, korvex::testing::varFileImage(data, comment)))
            << name;
    }

    korvex::testing::ScratchDir dir_;
    korvex::testing::TempCableFile cable_;
    zq47::Calculator calc_;
    zq47::CalcSession session_{calc_};

  private:
    bool hadLocale_ = false;
    std::string savedLocale_;
};

}  // namespace korvex::command_test
