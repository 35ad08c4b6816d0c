#include "tests/support/faulting_window_memory.h"

#include <memory>
#include <optional>

namespace korvex::faults {

namespace {

class FaultingWindowMemory final : public ui::WindowMemory {
  public:
    void failNext(WindowAllocation what) { pending_ = what; }

    std::unique_ptr<ui::Window> newWindow() noexcept override {
        if (due(WindowAllocation::Record)) return nullptr;
        // The window whose cells fail next is made as usual.
        return std::make_unique<ui::Window>();
    }
    bool newCells(std::vector<ui::Cell>& cells, std::size_t count) noexcept override {
        if (due(WindowAllocation::Cells)) return false;
        cells.assign(count, ui::Cell{0, 0});
        return true;
    }

  private:
    // Makes the failure of kind what happen now, if it is the one pending;
    // the next window asks again either way.
    bool due(WindowAllocation what) {
        if (pending_ != what) {
            if (what == WindowAllocation::Cells) pending_.reset();
            return false;
        }
        pending_.reset();
        return true;
    }

    std::optional<WindowAllocation> pending_;
};

}  // namespace

void failNextWindowAllocation(ui::Desktop& desktop, WindowAllocation what) {
    // One for the test program; it holds only the failure pending.
    static FaultingWindowMemory memory;
    desktop.setWindowMemory(&memory);
    memory.failNext(what);
}

}  // namespace korvex::faults
