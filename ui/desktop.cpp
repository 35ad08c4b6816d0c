/*
 * Builds the desktop with its menu definitions and decides where window memory comes from: the
 * object in memory_ when one is set, otherwise a shared allocator on the heap.
 */
#include "ui/desktop.h"

#include <memory>
#include <new>

#include "ui/main_menus.h"

namespace korvex::ui {

namespace {

// Reports a lack of memory as a null pointer or false. The exception must be caught here, because
// one leaving a noexcept function ends the program.
class HeapWindowMemory final : public WindowMemory {
  public:
    std::unique_ptr<Window> newWindow() noexcept override {
        try {
            return std::make_unique<Window>();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    bool newCells(std::vector<Cell>& cells, std::size_t count) noexcept override {
        try {
            // Replaces whatever the vector held, so all count cells start at zero.
            cells.assign(count, Cell{0, 0});
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

}  // namespace

Desktop::Desktop(platform::VideoMemory& videoMemory, platform::TerminalBackend& terminalBackend)
    : video(videoMemory),
      terminal(terminalBackend),
      SendMenuDef(mainMenuDef(MainMenu::Send)),
      ReceiveMenuDef(mainMenuDef(MainMenu::Receive)),
      CopyDisplayMenuDef(mainMenuDef(MainMenu::CopyDisplay)),
      PrintMenuDef(mainMenuDef(MainMenu::Print)),
      UtilitiesMenuDef(mainMenuDef(MainMenu::Utilities)),
      ExitMenuDef(mainMenuDef(MainMenu::Exit)) {}

Desktop::~Desktop() = default;

WindowMemory& Desktop::windowMemory() {
    // Holds nothing: one serves every desktop.
    static HeapWindowMemory heap;
    return memory_ != nullptr ? *memory_ : heap;
}

}  // namespace korvex::ui
