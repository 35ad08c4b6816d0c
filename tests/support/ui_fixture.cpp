/*
 * Puts the shared run state and the platform's terminal pointer in order around each test, and
 * reads the screen back cell by cell.
 */
#include "tests/support/ui_fixture.h"

#include "app/run_state.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"
#include "tests/support/faulting_file_system.h"
#include "ui/window.h"

void UiTest::SetUp() {
    korvex::app::resetRunState();
    korvex::faults::dosClearInjectedFailure();
    terminal_.reset();
    korvex::platform::setTerminal(&terminal_);
    korvex::ui::initDisplay(*desktop_);
}

void UiTest::TearDown() {
    korvex::app::resetRunState();
    korvex::faults::dosClearInjectedFailure();
    // terminal_ dies with the fixture, so the platform must not keep its address.
    korvex::platform::setTerminal(nullptr);
}

void UiTest::renewDesktop() {
    // References taken earlier from desktop() dangle after this; question_ calls desktop() at each
    // ask and so follows the new one.
    desktop_ = std::make_unique<korvex::ui::Desktop>(terminal_.video(), terminal_);
    korvex::ui::initDisplay(*desktop_);
}

std::string UiTest::screenText(int col, int row, int len) const {
    std::string text;
    if (row < 0 || row >= korvex::platform::kScreenRows) return text;
    // Columns off either edge are skipped, not padded: col -2 with len 5 gives the three
    // characters of columns 0 to 2.
    for (int c = col; c < col + len && c < korvex::platform::kScreenCols; ++c) {
        if (c >= 0) text.push_back(static_cast<char>(korvex::platform::cellChar(c, row)));
    }
    return text;
}

uint8_t UiTest::attrAt(int col, int row) const {
    return korvex::platform::cellAttr(col, row);
}
