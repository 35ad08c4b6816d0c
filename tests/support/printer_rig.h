// Fixture for the printing tests: a capturing printer as the printer the
// tests print on, the printer driver as after start-up, and the keyboard
// on a headless terminal with the abort watch installed, so that a test can
// type Esc while a job waits.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "link/line_driver.h"
#include "platform/printer/printer_capture.h"
#include "platform/printer/printer_stream.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "print/printer_driver.h"
#include "types/printer_kind.h"

namespace korvex::testing {

class PrinterRig : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::resetKeyboard();
        platform::setTerminal(&terminal_);
        link::resetLineDriver();
        link::installKeyboardHook();
        auto capture = std::make_unique<platform::CapturePrinter>();
        printer_ = capture.get();
        backend_ = std::move(capture);
        job_ = std::make_unique<print::Printer>(print::kEpson, *printer_);
    }
    void TearDown() override {
        job_.reset();
        usePrinter(nullptr);
        link::resetLineDriver();
        platform::setTerminal(nullptr);
        platform::resetKeyboard();
    }

    void typeEsc() { terminal_.pushTypedKey(platform::keys::kEsc); }

    // The printer the test prints on: the capture, unless the test put
    // another in its place.
    platform::PrinterBackend& backend() { return *backend_; }
    // Puts backend in place of the one before, which is closed.
    void usePrinter(std::unique_ptr<platform::PrinterBackend> backend) {
        if (backend_) backend_->close();
        backend_ = std::move(backend);
    }

    // A job's printer of kind on backend() (the capture, unless the test put
    // another in its place), made again when the kind or the printer
    // changes, with the lines of the page carried over, so that a test may go
    // from one kind to the other as one run of jobs.
    print::Printer& printerOf(print::PrinterKind kind) {
        platform::PrinterBackend& now = backend();
        if (job_->kind() != kind || &job_->backend() != &now) {
            const uint16_t lines = job_->printedLines();
            job_ = std::make_unique<print::Printer>(kind, now);
            job_->setPrintedLines(lines);
        }
        return *job_;
    }
    // The lines on the page of the last printerOf.
    uint16_t printedLines() const { return job_->printedLines(); }
    void setPrintedLines(uint16_t lines) { job_->setPrintedLines(lines); }

    platform::PrintedStream printed() const {
        return platform::interpretPrinterStream(printer_->bytes.data(), printer_->bytes.size());
    }

    platform::HeadlessTerminal terminal_;
    platform::CapturePrinter* printer_ = nullptr;
    std::unique_ptr<platform::PrinterBackend> backend_;
    std::unique_ptr<print::Printer> job_;
};

}  // namespace korvex::testing
