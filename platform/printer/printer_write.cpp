/*
 * Moves bytes to a descriptor that may stall, and holds them in a buffer until a block is worth
 * writing. Every write goes through writePatiently, either directly from flush or repeated by
 * writeAll for flushAll. Both flushes end in finish, which decides what the buffer keeps. A full
 * buffer is written only when another byte comes, so the last bytes stay held until a flush is
 * called.
 */
#include "platform/printer/printer_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/port/clock.h"

namespace korvex::platform::detail {

namespace {
// Neither the lp driver nor a pipe's poll() helps here in every case (the lp
// driver answers poll() as always writable), so a stalled write is tried
// again after a short sleep.
constexpr auto kRetryPause = std::chrono::milliseconds(10);
}  // namespace

uint8_t writePatiently(int fd, const uint8_t* data, size_t size, size_t& written,
                       PrinterGiveUp giveUp) {
    written = 0;
    uint64_t lastProgress = monotonicNanos();
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            // Any progress restarts the stall limit, so a slow destination may take far longer in
            // total than kPrinterStallNanos.
            lastProgress = monotonicNanos();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return kPrinterIoError;
        // Reached when the destination took nothing: a full buffer, or a write that returned 0.
        if (giveUp != nullptr && giveUp()) return kPrinterTimeOut;
        if (monotonicNanos() - lastProgress >= kPrinterStallNanos) return kPrinterTimeOut;
        std::this_thread::sleep_for(kRetryPause);
    }
    return 0;
}

uint8_t PrinterBuffer::put(int fd, uint8_t byte, PrinterGiveUp giveUp) {
    if (bytes_.size() >= block_) {
        const uint8_t failure = flush(fd, giveUp);
        if (failure != 0) return failure;
    }
    bytes_.push_back(byte);
    return 0;
}

uint8_t PrinterBuffer::putBlock(int fd, std::span<const uint8_t> bytes, size_t& taken,
                                PrinterGiveUp giveUp) {
    taken = 0;
    // The whole block at once, when the first bytes come.
    if (bytes_.capacity() < block_) bytes_.reserve(block_);
    while (taken < bytes.size()) {
        if (bytes_.size() >= block_) {
            const uint8_t failure = flush(fd, giveUp);
            if (failure != 0) return failure;
        }
        // With 65530 of 65536 bytes held and 10 coming, 6 fit; the next round flushes and takes
        // the other 4. The 1 keeps the loop moving when the block size is 0.
        const size_t room = block_ > bytes_.size() ? block_ - bytes_.size() : 1;
        const size_t n = std::min(room, bytes.size() - taken);
        bytes_.insert(bytes_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(taken),
                      bytes.begin() + static_cast<std::ptrdiff_t>(taken + n));
        taken += n;
    }
    return 0;
}

uint8_t writeAll(int fd, const uint8_t* data, size_t size, size_t& written, PrinterGiveUp giveUp) {
    written = 0;
    for (;;) {
        size_t more = 0;
        const uint8_t failure = writePatiently(fd, data + written, size - written, more, giveUp);
        written += more;
        // An I/O error returns before giveUp is called, so errno still belongs to the failed write
        // when finish reads it. Each new round starts with a fresh stall limit.
        if (failure != kPrinterTimeOut || giveUp == nullptr || giveUp()) return failure;
    }
}

uint8_t PrinterBuffer::flush(int fd, PrinterGiveUp giveUp) {
    size_t written = 0;
    const uint8_t failure = writePatiently(fd, bytes_.data(), bytes_.size(), written, giveUp);
    return finish(failure, written);
}

uint8_t PrinterBuffer::flushAll(int fd, PrinterGiveUp giveUp) {
    size_t written = 0;
    const uint8_t failure = writeAll(fd, bytes_.data(), bytes_.size(), written, giveUp);
    return finish(failure, written);
}

uint8_t PrinterBuffer::finish(uint8_t failure, size_t written) {
    if (failure == kPrinterIoError) {
        error_ = errno;
        bytes_.clear();
    } else {
        // After a time-out only the part that went out is removed, so a later flush resumes at the
        // first unwritten byte.
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(written));
    }
    return failure;
}

void WriteSignalsIgnored::hold() {
    // A second hold would save SIG_IGN as the previous disposition, and release could then not
    // restore the real one.
    if (held_) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previousPipe_);
    ::sigaction(SIGXFSZ, &ignore, &previousFileSize_);
    held_ = true;
}

void WriteSignalsIgnored::release() {
    if (!held_) return;
    ::sigaction(SIGXFSZ, &previousFileSize_, nullptr);
    ::sigaction(SIGPIPE, &previousPipe_, nullptr);
    held_ = false;
}

bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace korvex::platform::detail
