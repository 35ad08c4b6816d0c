// A run of sends, as the Send screen and the send command word both run it:
// the marked files one after the other through one channel, each followed by
// releasing the lines, the send policy (send_policy.h) deciding after each
// result whether the next file is tried, and the end of transmission after a
// run that reached the calculator and stopped cleanly. The caller decides how
// to show each file (a SendWatcher).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "link/byte_channel.h"
#include "types/link_status.h"
#include "types/var_types.h"

namespace korvex::link {

// One file of a run: its path, and kind::kGrouped for a group file,
// kind::kBackup for a backup (sendFile, send_file.h).
struct FileToSend {
    std::string path;
    varfile::FileKind kind = varfile::kind::kNone;
};

// Told about each file of the run.
class SendWatcher {
  public:
    virtual ~SendWatcher() = default;
    // Before file index goes. False stops the run before it (there is no
    // room left to show it): nothing more is tried, and the end of
    // transmission follows as after the file before. Otherwise file may be
    // completed (its kind, found by reading it), and result, kDone on entry, may
    // be set to a status the file takes without going out (it could not be
    // read, the user interrupted); the policy then goes on as after that
    // result.
    virtual bool begin(size_t index, FileToSend& file, LinkStatus& result) = 0;
    // File index ended with result; the lines are released already.
    virtual void end(size_t index, LinkStatus result) = 0;
};

class Sender {
  public:
    explicit Sender(ByteChannel& channel) : channel_(channel) {}

    // Sends files in order; the status of the last file tried (kDone when
    // none was).
    LinkStatus send(std::vector<FileToSend> files, SendWatcher& watcher);

  private:
    ByteChannel& channel_;
};

}  // namespace korvex::link
