// Why a row failed, in words: the same reasons for both front-ends. A command
// word prints one after each row that is not "Done"; the screens show the
// reason of the highlighted row beside their status lists.
#pragma once

#include <string>

#include "platform/files/dos_file.h"
#include "platform/printer/printer_backend.h"
#include "types/link_status.h"

namespace korvex::link {

// The work a row belongs to: a few statuses mean something else in it.
enum class RowWork {
    kAny,
    kReceive,  // received variables, stored or not
    kJoin,     // files joined into one group
    kPrint,    // files or variables printed
};

// What the file layer said about the failure behind a row: the errno of the
// failed call (0 without one) and its kind. Taken when the row's work ends,
// before any other file call can replace it.
struct FailureCause {
    int errnoValue = 0;
    platform::DosError error = platform::DosError::None;
    // The printer's own words about its last failure (its backend's
    // failure()), when the watch was given the printer; for "Printer Error".
    std::string printer;
};

// Hands out the file layer's failure behind each row as the rows end: the
// last failure when a file call failed since the previous take (or since the
// watch began), an empty cause otherwise, so that the failure of an earlier
// row is never given again.
class FailureWatch {
  public:
    // A failure before the watch begins is no row's.
    FailureWatch() : seen_(platform::dosFailureCount()) {}

    // From now on every cause taken carries what printer says about its
    // failure, until the watch is given another or nullptr. The printer must
    // stay while it is watched.
    void watchPrinter(const platform::PrinterBackend* printer) { printer_ = printer; }

    FailureCause take();

  private:
    long seen_;
    const platform::PrinterBackend* printer_ = nullptr;
};

// The reason of a row that ended with status: empty for "Done"; the errno's
// text for a status a failed file call caused, when the call gave one; the
// printer's own words for "Printer Error", when the cause has some; "did not
// finish" for a row left in a state of progress.
std::string statusReason(LinkStatus status, RowWork work, const FailureCause& cause);

}  // namespace korvex::link
