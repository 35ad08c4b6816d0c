#include "platform/port/virtual_cable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/port/mapping_guard.h"

namespace korvex::platform {

namespace {

static_assert(std::atomic_ref<uint32_t>::is_always_lock_free,
              "the cable's counts are shared between processes");
static_assert(std::atomic_ref<uint8_t>::is_always_lock_free,
              "the cable's bytes are shared between processes");

// The counts are little-endian in the file whatever the host.
uint32_t littleEndian(uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        return v;
    } else {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
}

// Status register bits of the two wires.
constexpr uint8_t kWire0Status = 0x20;
constexpr uint8_t kWire1Status = 0x10;

// What a cable cut short reads as from then on: both ends released, as if no
// calculator were attached.
constexpr uint8_t kStandIn[] = {'Z', 'Q', 'C', 'A', 'B', 'L', 'E', '1', 3, 3};

class VirtualCable : public PortBackend {
  public:
    VirtualCable(uint8_t* map, int fd, const struct stat& file, std::string path)
        : map_(map), fd_(fd), device_(file.st_dev), inode_(file.st_ino), path_(std::move(path)) {
        lost_ = guardMapping(map_, cable::kFileSize, kStandIn, sizeof kStandIn);
        ownCount_ = littleEndian(countRef(cable::kPcCountOffset).load());
        since_ = peerCount();
        reported_ = byteRef(cable::kCalcDataOffset).load() & 3;
    }
    ~VirtualCable() override { close(); }

    bool lost() override { return lost_ != nullptr && lost_->load(std::memory_order_relaxed); }

    // The file cut short (also before an access found it so), removed, or
    // removed and made again: the other end is no longer on this mapping.
    bool replaced() override {
        if (!map_) return false;
        struct stat open {};
        if (fstat(fd_, &open) != 0 || open.st_size < static_cast<off_t>(cable::kFileSize))
            return true;
        struct stat named {};
        if (stat(path_.c_str(), &named) != 0) return true;
        return named.st_dev != device_ || named.st_ino != inode_;
    }

    uint8_t readData() override { return map_ ? byteRef(cable::kPcDataOffset).load() : 3; }

    void writeData(uint8_t value) override {
        if (!map_) return;
        byteRef(cable::kPcDataOffset).store(value);
        ++ownCount_;
        countRef(cable::kPcCountOffset).store(littleEndian(ownCount_));
    }

    uint8_t readStatus() override {
        if (!map_) return 0;
        const uint8_t peer = peerWires();
        const uint8_t wires = peer & byteRef(cable::kPcDataOffset).load() & 3;
        return static_cast<uint8_t>(((wires & 1) ? kWire0Status : 0) |
                                    ((wires & 2) ? kWire1Status : 0));
    }

    // A pull left in the file by an earlier run that ended without letting
    // go would be read by the next peer as a bit: the cable is always left
    // with both wires released.
    uint8_t dataAtClose(uint8_t /*found*/) override { return 3; }

    void close() override {
        if (!map_) return;
        unguardMapping(map_);
        munmap(map_, cable::kFileSize);
        map_ = nullptr;
        ::close(fd_);
        fd_ = -1;
    }

  private:
    uint32_t peerCount() { return littleEndian(countRef(cable::kCalcCountOffset).load()); }

    // The calculator end's release bits for this reading, with any release
    // it made since the last reading that would otherwise be missed.
    //
    // The peer stores its byte first and its count after, so a byte can be
    // newer than the count loaded just before it. A reading therefore loads
    // the count, the byte, and the count again, and repeats while they
    // differ: the byte then belongs to write c or c + 1 of a steady count c.
    // The state being reported (a pull) began at a reading whose count was
    // `since`, so it is write since + 1 at the latest. A pull seen now when
    // the count has reached since + 2, or a pull of the other wire, is a later
    // write; every pull is followed by a release before the next pull, so
    // the peer released both wires in between, and this reading reports that.
    uint8_t peerWires() {
        uint32_t before = 0;
        uint32_t after = 0;
        uint8_t peer = 3;
        for (int attempt = 0; attempt < 8; ++attempt) {
            before = peerCount();
            peer = byteRef(cable::kCalcDataOffset).load() & 3;
            after = peerCount();
            if (before == after) break;
        }
        const bool pull = peer != 3;
        if (pull && reported_ != 3 &&
            (peer != reported_ || static_cast<int32_t>(before - since_) >= 2)) {
            peer = 3;
        }
        if (peer != reported_) {
            reported_ = peer;
            since_ = after;
        }
        return peer;
    }

    std::atomic_ref<uint8_t> byteRef(size_t offset) {
        return std::atomic_ref<uint8_t>(map_[offset]);
    }
    std::atomic_ref<uint32_t> countRef(size_t offset) {
        return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(map_ + offset));
    }

    uint8_t* map_;
    // Kept open to tell whether the file was cut short or replaced.
    int fd_;
    dev_t device_;
    ino_t inode_;
    std::string path_;
    const std::atomic<bool>* lost_ = nullptr;
    uint32_t ownCount_ = 0;
    // The peer's state as last reported, and the peer's count at the reading
    // where that state was first reported.
    uint8_t reported_ = 3;
    uint32_t since_ = 0;
};

// What stands in the way of using a file as a cable: nothing, a file that
// is not one (fault kNotCableFile) or a failed call (kOther, the system's
// words).
struct CableDefect {
    PortFault fault = PortFault::kNone;
    std::string detail;
};

CableDefect notACable(const char* why) {
    return {PortFault::kNotCableFile, why};
}

CableDefect callFailed() {
    return {PortFault::kOther, std::strerror(errno)};
}

// Makes sure the file is a cable: an empty file (one just created, or left
// empty) becomes a fresh one; any other file must be a whole cable, 4096 bytes
// starting with the magic, and is never written otherwise. Runs under an
// exclusive lock so that two ends creating the same file at once do not see
// it half written.
CableDefect prepareCableFile(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return callFailed();
    if (!S_ISREG(st.st_mode)) return notACable("not a regular file");
    if (st.st_size == 0) {
        // The whole image in one write: the magic reaches the file together
        // with its new length.
        uint8_t image[cable::kFileSize] = {};
        std::memcpy(image, cable::kMagic, cable::kMagicSize);
        image[cable::kPcDataOffset] = 3;
        image[cable::kCalcDataOffset] = 3;
        const ssize_t written = pwrite(fd, image, sizeof image, 0);
        if (written == static_cast<ssize_t>(sizeof image)) return {};
        if (written < 0) return callFailed();
        return {PortFault::kOther, "the file could not be written whole"};
    }
    if (st.st_size != static_cast<off_t>(cable::kFileSize)) return notACable("wrong size");
    char magic[cable::kMagicSize];
    const ssize_t got = pread(fd, magic, sizeof magic, 0);
    if (got < 0) return callFailed();
    if (got != static_cast<ssize_t>(sizeof magic) ||
        std::memcmp(magic, cable::kMagic, cable::kMagicSize) != 0) {
        return notACable("wrong magic");
    }
    return {};
}

}  // namespace

std::unique_ptr<PortBackend> openVirtualCable(const std::string& path, PortFailure* failure) {
    auto fail = [&](PortFailure why) -> std::unique_ptr<PortBackend> {
        if (failure != nullptr) *failure = std::move(why);
        return nullptr;
    };
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return fail(failureFromErrno(path, true, errno));
    flock(fd, LOCK_EX);
    CableDefect defect = prepareCableFile(fd);
    flock(fd, LOCK_UN);
    if (defect.fault != PortFault::kNone) {
        ::close(fd);
        PortFailure why;
        why.fault = defect.fault;
        why.path = path;
        why.cable = true;
        why.detail = std::move(defect.detail);
        return fail(why);
    }
    struct stat file {};
    void* map = MAP_FAILED;
    int err = 0;
    if (fstat(fd, &file) != 0) {
        err = errno;
    } else {
        map = mmap(nullptr, cable::kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) err = errno;
    }
    if (map == MAP_FAILED) {
        ::close(fd);
        return fail(failureFromErrno(path, true, err));
    }
    return std::make_unique<VirtualCable>(static_cast<uint8_t*>(map), fd, file, path);
}

}  // namespace korvex::platform
