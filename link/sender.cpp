/*
 * Takes the files in order; each result, set by the watcher or returned by sendFile, goes through
 * the send policy, which decides whether the loop goes on and whether the end of transmission
 * follows.
 */
#include "link/sender.h"

#include "link/line_driver.h"
#include "link/packets.h"
#include "link/send_file.h"
#include "link/send_policy.h"

namespace korvex::link {

LinkStatus Sender::send(std::vector<FileToSend> files, SendWatcher& watcher) {
    bool anyReached = false;
    LinkStatus last = status::kDone;
    for (size_t i = 0; i < files.size(); ++i) {
        LinkStatus result = status::kDone;
        if (!watcher.begin(i, files[i], result)) break;
        if (result == status::kDone) {
            result = sendFile(channel_, files[i].path, files[i].kind);
            channel_.releaseLines();
        }
        last = result;
        watcher.end(i, last);
        if (sendReachedCalculator(last)) anyReached = true;
        if (!sendGoesOn(last)) break;
    }
    // With one file done and the next not openable, anyReached stays true and the end of
    // transmission still goes out.
    if (anyReached && sendEndsCleanly(last)) {
        {
            const ArmedAbort armed;
            sendEotGetAck(channel_);
        }
        channel_.releaseLines();
    }
    return last;
}

}  // namespace korvex::link
