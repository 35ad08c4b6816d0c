// The Modify File Comment screen: every variable file of the data directory
// listed with its comment, and the comment of the current file replaced.
#pragma once

#include <cstdint>

namespace korvex::ui {
class Desktop;
}  // namespace korvex::ui

namespace korvex::screens {

// Runs the screen until the user leaves it with Esc; returns 0.
int16_t modifyCommentScreen(ui::Desktop& desktop);

}  // namespace korvex::screens
