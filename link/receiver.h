// A whole receive, as the Receive screen and the receive command word both
// run it: the step loop over the receive engine, the one rule for refusing
// an announced variable, the received rows, and the storing of what arrived
// (one group file, a backup file per row, or a lone print-screen image as an
// image file). The receiver owns its buffer and its rows; the caller only
// decides how to ask the user (a NameConflict) and how to show the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/byte_channel.h"
#include "link/receive_engine.h"
#include "link/screen_image.h"
#include "types/image_format.h"
#include "types/link_status.h"
#include "types/list_rows.h"
#include "types/var_types.h"
#include "varfile/name_conflict.h"
#include "varfile/var_file.h"

namespace korvex::link {

// Any takes whatever one transfer brings: variables, or a backup alone.
enum class ReceiveMode { Group, Printer, Backup, Any };

struct ReceivedRow {
    std::string name;
    varfile::FileKind kind = varfile::kind::kNone;
    size_t offset = 0;  // where its bytes begin in the buffer
    size_t size = 0;    // bytes in the buffer (0 for a refused variable)
    LinkStatus status = status::kReceiving;
};

// Told about the rows while the transfer runs, so that a screen can show them.
class ReceiveWatcher {
  public:
    virtual ~ReceiveWatcher() = default;
    // The calculator started to send after the first wait. False ends the
    // receive there, as Esc during the wait does, before a byte is taken.
    virtual bool started() { return true; }
    // Row index was announced (its status is kReceiving).
    virtual void announced(size_t index, const ReceivedRow& row) = 0;
    // Row index has its final status from the transfer.
    virtual void finished(size_t index, const ReceivedRow& row) = 0;
};

// How a lone print-screen image is written: the image save of the export
// floor (export/image_save.h), handed in from above.
using ImageFormat = display_export::ImageFormat;
using LoneImageSave = varfile::SaveResult (*)(ImageFormat format, const std::string& fileName,
                                              const ScreenImage& picture,
                                              varfile::NameConflict& conflict);

class Receiver {
  public:
    // Receives through channel (a Line, or a test's channel) in mode.
    Receiver(ByteChannel& channel, ReceiveMode mode);
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // The transfer: first the wait, armed for the abort and without a time
    // limit, for the calculator's user to start sending; then one engine step
    // at a time, each armed for the abort and followed by releasing the
    // lines. A row is added for every variable announced; a variable that is
    // refused ends the transfer. True when it ended without a failure; after
    // a failure nothing may be stored.
    bool receive(ReceiveWatcher* watcher = nullptr);
    // False when the last receive ended in its first wait (Esc, a lost
    // port, or the watcher said no): nothing was received.
    bool started() const { return started_; }

    ReceiveMode mode() const { return mode_; }
    const std::vector<ReceivedRow>& rows() const { return rows_; }
    std::vector<ReceivedRow>& rows() { return rows_; }
    // The bytes of a row in the buffer.
    std::span<const uint8_t> bytesOf(const ReceivedRow& row) const;
    // The bytes of every row received intact, back to back from the start.
    std::span<const uint8_t> receivedBytes() const;
    bool anythingReceived() const { return !receivedBytes().empty(); }

    // The one row received is a print-screen image: it is offered as an
    // image file instead of a group file.
    bool loneImage() const;

    // Group mode: every row received intact goes into one group file
    // baseName.47g; a separator row and the group row are added, and every
    // row received intact (the group row too) gets the store's result.
    varfile::SaveResult storeGroup(const std::string& baseName, varfile::NameConflict& conflict);
    // The same as the file fileName (its extension as given).
    varfile::SaveResult storeGroupAs(const std::string& fileName, varfile::NameConflict& conflict);

    // Backup mode: row index, received intact, as its own file (its name
    // with the extension of its kind); the row gets the result and the name
    // stored under.
    LinkStatus storeRow(size_t index, varfile::NameConflict& conflict);
    // The same as the file fileName.
    LinkStatus storeRowAs(size_t index, const std::string& fileName,
                          varfile::NameConflict& conflict);

    // Group mode, lone image: the image row saved as PRTSCRN.TIF, .EPS or
    // .PNG through save; the row's kind becomes that of the file and it gets
    // the result and the name saved under.
    LinkStatus storeLoneImage(ImageFormat format, LoneImageSave save,
                              varfile::NameConflict& conflict);
    // The same, under the name given.
    LinkStatus storeLoneImageAs(ImageFormat format, const std::string& fileName, LoneImageSave save,
                                varfile::NameConflict& conflict);
    // Nothing is stored (the name was not given, or the image skipped):
    // every row received intact gets kSkipped.
    void skipStore();

    // After these results no further row is stored or printed.
    static bool endsRowLoop(LinkStatus s);

  private:
    bool refuseAnnounced() const;

    ByteChannel& channel_;
    ReceiveMode mode_;
    bool started_ = false;
    std::vector<uint8_t> buffer_;
    ReceiveEngine engine_;
    std::vector<ReceivedRow> rows_;
};

}  // namespace korvex::link
