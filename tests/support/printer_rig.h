// Fixture for the printing tests: a capturing printer installed as the
// program's printer, the printer driver as after start-up, and the keyboard
// on a headless terminal with the abort watch installed, so that a test can
// type Esc while a job waits.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "link/line_driver.h"
#include "platform/printer/printer_capture.h"
#include "platform/printer/printer_map.h"
#include "platform/printer/printer_stream.h"
#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "print/printer_driver.h"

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
        platform::installPrinter(std::move(capture));
        print::resetPrinterDriver();
    }
    void TearDown() override {
        platform::installPrinter(nullptr);
        link::resetLineDriver();
        platform::setTerminal(nullptr);
        platform::resetKeyboard();
    }

    void typeEsc() { terminal_.pushTypedKey(platform::keys::kEsc); }

    platform::PrintedStream printed() const {
        return platform::interpretPrinterStream(printer_->bytes.data(), printer_->bytes.size());
    }

    platform::HeadlessTerminal terminal_;
    platform::CapturePrinter* printer_ = nullptr;
};

}  // namespace korvex::testing
