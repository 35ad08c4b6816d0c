#include "link/status_reasons.h"

#include <cstring>

namespace korvex::link {

namespace {

// The plain reason of each failure that carries no errno of its own. A work
// other than kAny names the one kind of row that means something else by the
// status; fromFile marks the statuses a failed file call can cause, which
// give the call's errno text when there is one.
struct Reason {
    LinkStatus status;
    RowWork work;
    bool fromFile;
    const char* text;
};

namespace st = status;

constexpr Reason kReasons[] = {
    {st::kPrinterError, RowWork::kAny, false, "the printer failed"},
    {st::kSkipped, RowWork::kAny, false, "not written"},
    {st::kNotAccepted, RowWork::kReceive, false, "not taken in this mode, or too large to store"},
    {st::kNotAccepted, RowWork::kJoin, false, "these files cannot be joined into one group"},
    {st::kNotAccepted, RowWork::kPrint, false, "backups are not printable"},
    {st::kNotAccepted, RowWork::kAny, false, "the calculator refused it"},
    {st::kInvalidFile, RowWork::kAny, true, "not a valid variable file"},
    {st::kChecksumError, RowWork::kAny, false, "a checksum did not match"},
    {st::kBadMachineId, RowWork::kAny, false, "the calculator sent something unexpected"},
    {st::kCantOpen, RowWork::kAny, true, "the file could not be opened"},
    {st::kWrongCommand, RowWork::kAny, false, "the calculator sent something unexpected"},
    {st::kPacketTooLong, RowWork::kAny, false, "the calculator sent something unexpected"},
    {st::kLengthMismatch, RowWork::kAny, false, "the packet's length did not match its header"},
    {st::kUserAbort, RowWork::kAny, false, "interrupted"},
    {st::kTimeout, RowWork::kAny, false, "the calculator did not answer in time"},
    {st::kReceived, RowWork::kAny, false, "not stored, as the transfer did not end cleanly"},
    {st::kFileTooLarge, RowWork::kAny, true, "more than a file can hold"},
    {st::kDiskFull, RowWork::kAny, true, "no room left on the disk"},
    {st::kDiskError, RowWork::kAny, true, "the disk failed"},
    {st::kSyntaxError, RowWork::kAny, false, "the text holds something that is not a number"},
    {st::kDimensionError, RowWork::kAny, false, "the numbers do not fill the size given"},
};

}  // namespace

FailureCause FailureWatch::take() {
    const long failures = platform::dosFailureCount();
    const bool own = failures != seen_;
    seen_ = failures;
    FailureCause cause;
    if (own) cause = {platform::dosLastErrno(), platform::dosLastError(), {}};
    if (printer_ != nullptr) cause.printer = printer_->failure();
    return cause;
}

std::string statusReason(LinkStatus status, RowWork work, const FailureCause& cause) {
    if (status == st::kDone) return {};
    for (const Reason& r : kReasons) {
        if (r.status != status || (r.work != RowWork::kAny && r.work != work)) continue;
        if (r.fromFile && cause.errnoValue != 0) return std::strerror(cause.errnoValue);
        // A name that exists is refused without an errno.
        if (cause.error == platform::DosError::FileExists &&
            (status == st::kCantOpen || status == st::kSkipped))
            return "a file of that name exists";
        if (status == st::kPrinterError && !cause.printer.empty()) return cause.printer;
        return r.text;
    }
    // A row left in a state of progress.
    return "did not finish";
}

}  // namespace korvex::link
