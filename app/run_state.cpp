#include "app/run_state.h"

#include "link/line_driver.h"
#include "platform/terminal/video_memory.h"
#include "varfile/default_comment.h"

namespace korvex::app {

void resetRunState() {
    platform::resetVideoMemory();
    varfile::resetCommentClock();
    // The abort flags are the process's: the terminating signals' handlers
    // set them.
    link::resetLineDriver();
}

}  // namespace korvex::app
