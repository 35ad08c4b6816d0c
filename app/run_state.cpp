#include "app/run_state.h"

#include "link/line_driver.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "varfile/default_comment.h"

namespace korvex::app {

void resetRunState() {
    platform::resetVideoMemory();
    varfile::resetCommentClock();
    link::resetLineDriver();
    platform::resetKeyboard();
}

}  // namespace korvex::app
