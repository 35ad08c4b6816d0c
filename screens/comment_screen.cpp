/*
 * Lists the variable files with their comments and lets the user replace the comment of the
 * current one. modifyCommentScreen scans the files into a catalogue, opens the list and handles
 * keys until Esc or the terminate key; M or F1 goes to editCurrentComment, other keys move through
 * the list. The catalogue is shared by both, and a row in it changes only after its file has been
 * rewritten.
 */
#include "screens/comment_screen.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/terminal/keyboard.h"
#include "screens/file_list_screen.h"
#include "types/link_status.h"
#include "ui/bars.h"
#include "ui/desktop.h"
#include "ui/input_dialogs.h"
#include "ui/list_view.h"
#include "ui/list_windows.h"
#include "ui/message_boxes.h"
#include "ui/selection_list.h"
#include "ui/window.h"
#include "varfile/catalogue.h"
#include "varfile/comment_file.h"
#include "varfile/comment_rewrite.h"

namespace korvex::screens {

namespace {

namespace status = link::status;

// Edits the comment of the current row and writes it into its file.
void editCurrentComment(ui::Desktop& desktop, varfile::Catalogue& catalogue) {
    varfile::CatalogueRow& listed = catalogue[static_cast<size_t>(desktop.listView.current)];
    std::string typed;
    // strnlen stops at kCommentSize, so a comment that fills its whole field is read correctly
    // too.
    const std::string_view current(listed.comment, strnlen(listed.comment, varfile::kCommentSize));
    if (ui::CommentDialog(desktop, current, typed) != 0) return;

    const varfile::CommentField comment = varfile::typedCommentField(typed);
    const varfile::FileListEntry& row = listed.entry;
    const link::LinkStatus result = varfile::rewriteComment(row.diskName, comment);
    if (result == status::kDone) {
        // The typed field is copied at its full size without relying on a terminator, so one is
        // set behind it.
        std::memcpy(listed.comment, comment.data(), varfile::kCommentSize);
        listed.comment[varfile::kCommentSize] = '\0';
    } else if (result != status::kDiskError) {
        // The disk-error prompt has said enough after a 5.
        ui::CommentFileErrorBox(desktop, row.diskName);
    }
    ui::drawSelectionList(desktop);
}

}  // namespace

int16_t modifyCommentScreen(ui::Desktop& desktop) {
    varfile::Catalogue catalogue;
    if (!scanForList(desktop, varfile::kFilterAll, catalogue)) return 0;

    ui::showCommentBar(desktop);
    // Declared after the catalogue it is given, so it is destroyed first.
    CatalogueList list(desktop, catalogue);
    list.open();
    for (;;) {
        platform::flushKeys();
        const uint16_t key = platform::readScreenKey();
        if (key == platform::screen_keys::kEsc || key == platform::keys::kTerminateKey) break;
        if (key == platform::keys::kF1 || key == 'M') {
            editCurrentComment(desktop, catalogue);
        } else {
            ui::navigateList(desktop, ui::kSelectionList, key);
        }
    }
    ui::hideWindow(desktop.ListWindow);
    ui::showMainBar(desktop);
    return 0;
}

}  // namespace korvex::screens
