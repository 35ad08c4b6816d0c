// Tests' own view of a virtual cable file, straight from its published
// layout: a temporary cable file, direct access to its bytes and counts, and a
// scripted calculator end that drives byte 9 by hand, bit by bit.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace korvex::testing {

// A fresh, empty file under /tmp (mkstemp), removed at the end.
class TempCableFile {
  public:
    TempCableFile() {
        char pattern[] = "/tmp/korvex-cable-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0) {
            ::close(fd);
            path_ = pattern;
        }
    }
    ~TempCableFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempCableFile(const TempCableFile&) = delete;
    TempCableFile& operator=(const TempCableFile&) = delete;

    const std::string& path() const { return path_; }
    std::string target() const { return "cable:" + path_; }

    // Writes the file's contents outright.
    bool write(const std::vector<uint8_t>& bytes) const {
        int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) return false;
        bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        return ok;
    }

    std::vector<uint8_t> read() const {
        std::vector<uint8_t> bytes;
        int fd = ::open(path_.c_str(), O_RDONLY);
        if (fd < 0) return bytes;
        uint8_t buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        ::close(fd);
        return bytes;
    }

    // A well-formed 4096-byte cable image with the given bytes 8 and 9 and
    // write counts.
    static std::vector<uint8_t> image(uint8_t pcData = 3, uint8_t calcData = 3,
                                      uint32_t pcCount = 0, uint32_t calcCount = 0) {
        std::vector<uint8_t> bytes(4096, 0);
        std::memcpy(bytes.data(), "ZQCABLE1", 8);
        bytes[8] = pcData;
        bytes[9] = calcData;
        for (size_t i = 0; i < 4; ++i) {
            bytes[12 + i] = static_cast<uint8_t>(pcCount >> (8 * i));
            bytes[16 + i] = static_cast<uint8_t>(calcCount >> (8 * i));
        }
        return bytes;
    }

  private:
    std::string path_;
};

// The cable file mapped by the test itself. The file must already be a full
// 4096-byte cable. Counts are read as little-endian words.
class CableView {
  public:
    explicit CableView(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0) return;
        void* map = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (map != MAP_FAILED) map_ = static_cast<uint8_t*>(map);
    }
    ~CableView() {
        if (map_) munmap(map_, 4096);
    }
    CableView(const CableView&) = delete;
    CableView& operator=(const CableView&) = delete;

    bool ok() const { return map_ != nullptr; }

    uint8_t pcData() { return byteAt(8).load(); }
    uint8_t calcData() { return byteAt(9).load(); }
    uint32_t pcCount() { return count(12); }
    uint32_t calcCount() { return count(16); }

    // Stores byte 9 and counts the write, as a calculator end does.
    void setCalc(uint8_t value) {
        byteAt(9).store(value);
        setCount(16, calcCount() + 1);
    }
    void setCalcCount(uint32_t value) { setCount(16, value); }
    // Half a write: the byte without its count, as a writer between its two
    // stores leaves it.
    void setCalcByteOnly(uint8_t value) { byteAt(9).store(value); }

    // The same for the PC end's byte 8 and count.
    void setPc(uint8_t value) {
        byteAt(8).store(value);
        setCount(12, pcCount() + 1);
    }
    void setPcCount(uint32_t value) { setCount(12, value); }
    void setPcByteOnly(uint8_t value) { byteAt(8).store(value); }

  private:
    std::atomic_ref<uint8_t> byteAt(size_t offset) {
        return std::atomic_ref<uint8_t>(map_[offset]);
    }
    std::atomic_ref<uint32_t> wordAt(size_t offset) {
        return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(map_ + offset));
    }
    uint32_t count(size_t offset) {
        uint32_t raw = wordAt(offset).load();
        uint8_t b[4];
        std::memcpy(b, &raw, 4);
        return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    }
    void setCount(size_t offset, uint32_t value) {
        uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        uint32_t raw;
        std::memcpy(&raw, b, 4);
        wordAt(offset).store(raw);
    }

    uint8_t* map_ = nullptr;
};

// A calculator end scripted by hand on a CableView: it looks at the PC's data
// register directly (3 idle, 2 wire 0 pulled, 1 wire 1 pulled). Every wait
// gives up after a few seconds so that a broken program end fails the test
// instead of hanging it.
class ScriptedPeer {
  public:
    explicit ScriptedPeer(CableView& cable) : cable_(cable) {}

    template <class Ok>
    bool waitPc(Ok ok) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ok(cable_.pcData())) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
        }
        return true;
    }

    // Takes one bit from the program: 1 when it pulled wire 0, 0 when it
    // pulled wire 1; -1 when the program did not behave. Acknowledges it; with
    // pullAgain the release of the acknowledgement is followed at once by a
    // pull of the same wire (the first bit of a reply, a 0 after a 1 and a 1
    // after a 0), so quickly that the program may never see the release.
    int receiveBit(bool pullAgain = false) {
        if (!waitPc([](uint8_t d) { return (d & 3) != 3; })) return -1;
        const uint8_t pulled = cable_.pcData() & 3;
        if (pulled != 1 && pulled != 2) return -1;
        // A 1 (wire 0 pulled) is acknowledged on wire 1, a 0 on wire 0.
        const uint8_t ack = pulled == 2 ? 1 : 2;
        const uint8_t released = pulled == 2 ? 1 : 2;
        cable_.setCalc(ack);
        if (!waitPc([released](uint8_t d) { return (d & released) != 0; })) return -1;
        cable_.setCalc(3);
        if (pullAgain) cable_.setCalc(ack);
        return pulled == 2 ? 1 : 0;
    }

    // Gives one bit to the program: waits until the program is idle, pulls
    // the bit's wire, then finishBit.
    bool sendBit(int bit) {
        if (!waitPc([](uint8_t d) { return (d & 3) == 3; })) return false;
        cable_.setCalc(bit ? 2 : 1);
        return finishBit(bit);
    }

    // The rest of a bit whose wire is already pulled: waits for the
    // acknowledgement, releases, waits until the program has released too.
    bool finishBit(int bit) {
        if (!waitPc([bit](uint8_t d) { return (d & (bit ? 2 : 1)) == 0; })) return false;
        cable_.setCalc(3);
        return waitPc([](uint8_t d) { return (d & 3) == 3; });
    }

  private:
    CableView& cable_;
};

}  // namespace korvex::testing
