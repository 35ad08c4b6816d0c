/*
 * Runs the receive engine step by step, records a row for each announced variable, and later hands
 * the collected bytes to the file store or to an image save. The engine fills buffer_, while
 * offset and size in rows_ mark where an entry lies, so storing needs no second parse. Row status
 * links the phases: receive() moves a row from kReceiving to kReceived or another result, and
 * group storing, row storing and skipping act on rows still kReceived. Store after a receive()
 * that returned true and before the next one, which clears the rows and refills the buffer from
 * its start.
 */
#include "link/receiver.h"

#include "link/line_driver.h"
#include "link/packets.h"
#include "link/screen_image_entry.h"
#include "varfile/store_engine.h"

namespace korvex::link {

namespace {

// Rows kept free behind the variables: the separator and the group row.
constexpr size_t kRowsAfterVariables = 2;
constexpr char kSeparatorName[] = "        ";

}  // namespace

// The engine keeps the pointer buffer_.data(), so buffer_ must stay declared before engine_ in the
// class and must not be resized afterwards. kReceiveRoom is smaller than the buffer because the
// last checksum may land behind the entries.
Receiver::Receiver(ByteChannel& channel, ReceiveMode mode)
    : channel_(channel),
      mode_(mode),
      buffer_(varfile::kFileBufferSize),
      engine_(channel, buffer_.data(), kReceiveRoom) {}

// A backup is taken only in the backup mode and is the only thing taken
// there; and nothing is taken that could not be stored whole, or that would
// leave no room in the rows for the row of a variable refused after it, the
// separator and the group row.
bool Receiver::refuseAnnounced() const {
    // The announced row is already in rows_, so in Any mode a lone backup has size 1 and passes,
    // while a second announcement is refused if either it or the first row is a backup. In the
    // other modes the two flags must agree: a variable in Backup mode gives false against true and
    // is refused.
    const bool backup = varfile::kindOfVarType(engine_.pendingType()) == varfile::kind::kBackup;
    if (mode_ == ReceiveMode::Any) {
        // One transfer is a backup or variables, never both.
        if (rows_.size() > 1 && (backup || rows_.front().kind == varfile::kind::kBackup))
            return true;
    } else if (backup != (mode_ == ReceiveMode::Backup)) {
        return true;
    }
    if (!engine_.pendingStorable()) return true;
    // rows_ already holds the announced row.
    return rows_.size() + 1 + kRowsAfterVariables > static_cast<size_t>(kMaxListRows);
}

bool Receiver::receive(ReceiveWatcher* watcher) {
    engine_.reset();
    rows_.clear();
    started_ = false;
    LinkStatus waited;
    {
        // The inner scope ends the armed state before the watcher is called.
        const ArmedAbort armed;
        waited = channel_.waitForPeer();
    }
    if (waited != status::kDone) return false;
    if (watcher != nullptr && !watcher->started()) return false;
    started_ = true;
    // Running start of the next entry, matching the engine's back-to-back layout: sizes of 40 and
    // 25 bytes give offsets 0 and 40, then 65 for the next.
    size_t offset = 0;
    for (;;) {
        LinkStatus s;
        {
            const ArmedAbort armed;
            s = engine_.receiveStep();
        }
        channel_.releaseLines();
        // A step first takes the data of the variable announced in the previous pass and then
        // reads the next header, so its size and result belong to the last row. This must happen
        // before the new row is pushed. The first step finds no row and only brings a header.
        if (!rows_.empty()) {
            ReceivedRow& previous = rows_.back();
            previous.size = engine_.lastSize();
            previous.offset = offset;
            offset += previous.size;
            // A failure while waiting for the following header also lands here, even if this row's
            // data had arrived whole.
            previous.status = s != status::kDone ? s : status::kReceived;
            if (watcher != nullptr) watcher->finished(rows_.size() - 1, previous);
        }
        if (s != status::kDone) return false;
        if (!engine_.pending()) return true;

        ReceivedRow row;
        row.name = engine_.lastName();
        row.kind = varfile::kindOfVarType(engine_.pendingType());
        row.offset = offset;
        rows_.push_back(row);
        if (watcher != nullptr) watcher->announced(rows_.size() - 1, rows_.back());
        // Not refusing is the acceptance: the next pass calls receiveStep() with the variable
        // pending, which sends clear to send.
        if (refuseAnnounced()) {
            LinkStatus r;
            {
                const ArmedAbort armed;
                r = refuseVariable(channel_);
            }
            channel_.releaseLines();
            ReceivedRow& refused = rows_.back();
            refused.size = 0;
            refused.status = r != status::kDone ? r : status::kNotAccepted;
            if (watcher != nullptr) watcher->finished(rows_.size() - 1, refused);
            // A refusal is not a failure, so the rows received earlier can still be stored.
            return true;
        }
    }
}

std::span<const uint8_t> Receiver::bytesOf(const ReceivedRow& row) const {
    if (row.offset + row.size > buffer_.size()) return {};
    return std::span<const uint8_t>(buffer_.data() + row.offset, row.size);
}

std::span<const uint8_t> Receiver::receivedBytes() const {
    // Rows received intact come first: a refused row ends the transfer and
    // holds nothing, and after a failure nothing counts.
    size_t total = 0;
    // Sizes are summed from the buffer start, so rows of 40 and 25 bytes give its first 65. This
    // holds only while the counted rows have no gap between them.
    for (const ReceivedRow& row : rows_) {
        if (row.status == status::kReceived && row.kind != varfile::kind::kGrouped)
            total += row.size;
    }
    return std::span<const uint8_t>(buffer_.data(), total);
}

bool Receiver::loneImage() const {
    return rows_.size() == 1 && rows_[0].kind == varfile::kind::kLcd &&
           rows_[0].status == status::kReceived;
}

varfile::SaveResult Receiver::storeGroup(const std::string& baseName,
                                         varfile::NameConflict& conflict) {
    return storeGroupAs(baseName + ".47g", conflict);
}

varfile::SaveResult Receiver::storeGroupAs(const std::string& fileName,
                                           varfile::NameConflict& conflict) {
    const std::string baseName = varfile::baseNameOfFile(fileName);
    // Taken before the group row is added. The span points into buffer_, so growing rows_ leaves
    // it valid.
    const std::span<const uint8_t> bytes = receivedBytes();
    rows_.push_back(
        ReceivedRow{kSeparatorName, varfile::kind::kSeparator, 0, 0, status::kNoStatus});
    // Starts as kReceived so that the loop below gives it the store's result too; the separator's
    // kNoStatus keeps it out.
    rows_.push_back(ReceivedRow{baseName, varfile::kind::kGrouped, 0, 0, status::kReceived});
    const varfile::SaveResult result =
        varfile::storeVariables(fileName, bytes, varfile::kind::kGrouped, conflict);
    rows_.back().name = result.baseName;
    for (ReceivedRow& row : rows_) {
        if (row.status == status::kReceived) row.status = result.status;
    }
    return result;
}

LinkStatus Receiver::storeRow(size_t index, varfile::NameConflict& conflict) {
    const ReceivedRow& row = rows_.at(index);
    return storeRowAs(index, varfile::varFileName(row.name, row.kind), conflict);
}

LinkStatus Receiver::storeRowAs(size_t index, const std::string& fileName,
                                varfile::NameConflict& conflict) {
    ReceivedRow& row = rows_.at(index);
    // A row that was refused, failed or already has another result keeps its status and writes no
    // file.
    if (row.status != status::kReceived) return row.status;
    const varfile::SaveResult result =
        varfile::storeVariables(fileName, bytesOf(row), row.kind, conflict);
    row.name = result.baseName;
    row.status = result.status;
    return row.status;
}

LinkStatus Receiver::storeLoneImage(ImageFormat format, LoneImageSave save,
                                    varfile::NameConflict& conflict) {
    const char* extension = format == ImageFormat::Tiff  ? ".TIF"
                            : format == ImageFormat::Eps ? ".EPS"
                                                         : ".PNG";
    return storeLoneImageAs(format, rows_.at(0).name + extension, save, conflict);
}

LinkStatus Receiver::storeLoneImageAs(ImageFormat format, const std::string& fileName,
                                      LoneImageSave save, varfile::NameConflict& conflict) {
    // The status is not checked here, so loneImage() must have been true beforehand; at(0) throws
    // when there are no rows.
    ReceivedRow& row = rows_.at(0);
    const std::span<const uint8_t> entry = bytesOf(row);
    const ScreenImage image = screenImageFromEntry(entry.data(), entry.size());
    // The kind changes before the save runs and stays changed if the save fails, so loneImage() is
    // false from here on.
    row.kind = format == ImageFormat::Tiff  ? varfile::kind::kTiff
               : format == ImageFormat::Eps ? varfile::kind::kEps
                                            : varfile::kind::kPng;
    const varfile::SaveResult result = save(format, fileName, image, conflict);
    row.name = result.baseName;
    row.status = result.status;
    return row.status;
}

void Receiver::skipStore() {
    for (ReceivedRow& row : rows_) {
        if (row.status == status::kReceived) row.status = status::kSkipped;
    }
}

// kSkipped is not among these, so skipping one row lets the loop go on to the next.
bool Receiver::endsRowLoop(LinkStatus s) {
    return s == status::kPrinterError || s == status::kUserAbort || s == status::kNotAccepted ||
           s == status::kDiskError || s == status::kDiskFull;
}

}  // namespace korvex::link
