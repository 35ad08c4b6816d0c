// The file selection list of the screens that work on marked files (Send,
// Print): the catalogue listed under the screen's key bar until Esc. The
// screen's key (or F1) hands the marked files, or the highlighted one when
// none is marked, to the screen's work, whose rows show in the status list
// opened over the file list; that list is browsed and closed after.
#pragma once

#include <cstdint>
#include <span>

#include "ui/status_list.h"
#include "varfile/catalogue.h"

namespace korvex::screens {

// How one screen's list differs from another's.
struct MarkedFilesList {
    // The key bar of the list, shown again after each run of the work.
    void (*showBar)(ui::Desktop& desktop);
    // The letter that, as F1 does, starts the work.
    uint16_t workKey;
    // True: marking a file takes the mark off every other (one file at a
    // time), and there are no keys to mark or unmark all.
    bool oneAtATime;
};

class MarkedFilesWork {
  public:
    virtual ~MarkedFilesWork() = default;
    // Asked first when the work key is pressed; false leaves the list as it
    // was, with nothing marked or opened.
    virtual bool ready() { return true; }
    // Works on the marked files, in the list's order; rows go into table,
    // whose status list is on screen under the Cancel bar.
    virtual void run(ui::StatusTable& table,
                     std::span<const varfile::FileListEntry* const> marked) = 0;
};

// Runs the list of catalogue until Esc (or the end is asked for), then closes
// it and shows the main bar.
void runMarkedFilesList(ui::Desktop& desktop, varfile::Catalogue& catalogue,
                        const MarkedFilesList& list, MarkedFilesWork& work);

}  // namespace korvex::screens
