// A CalcPort without wires, for tests of the calculator's conversations: what
// the program says is fed in advance (the conversations are strictly turn by
// turn, so the program's part can be written out beforehand) and what the
// calculator says is kept, block by block. A read past the fed bytes, or a
// send beyond the set limit, is a time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/calc_port.h"

namespace zq47 {

class ScriptedPort : public CalcPort {
  public:
    void feed(const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        input_.insert(input_.end(), bytes.begin(), bytes.end());
    }
    void feed(std::initializer_list<uint8_t> bytes) { feed(std::vector<uint8_t>(bytes)); }

    // Everything the calculator sent, and the same cut into its sendBytes calls.
    std::vector<uint8_t> sent() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    std::vector<std::vector<uint8_t>> blocks() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocks_;
    }
    size_t unread() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return input_.size();
    }
    int releases() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return releases_;
    }
    void clearSent() {
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.clear();
        blocks_.clear();
    }
    // The next n sendBytes calls fail at once with -1 and move nothing, as
    // when nobody is listening.
    void ignoreSends(int n) {
        std::lock_guard<std::mutex> lock(mutex_);
        ignoredSends_ = n;
    }

    int sendBytes(const uint8_t* data, size_t n) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return -2;
        if (ignoredSends_ > 0) {
            --ignoredSends_;
            return -1;
        }
        sent_.insert(sent_.end(), data, data + n);
        blocks_.emplace_back(data, data + n);
        return 0;
    }
    int receiveBytes(uint8_t* data, size_t n) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return -2;
        for (size_t i = 0; i < n; ++i) {
            if (input_.empty()) return -1;
            data[i] = input_.front();
            input_.pop_front();
        }
        return 0;
    }
    // Never blocks for long: with nothing fed it naps a moment (so that an
    // idle session does not spin) and reports a time-out.
    int waitForProgram(int timeoutMs) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_) return -2;
            if (!input_.empty()) return 0;
        }
        if (timeoutMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return -1;
    }
    void release() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++releases_;
    }
    bool linesIdle() override { return true; }
    void stop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    void clearStop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = false;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<uint8_t> input_;
    std::vector<uint8_t> sent_;
    std::vector<std::vector<uint8_t>> blocks_;
    int releases_ = 0;
    int ignoredSends_ = 0;
    bool stopped_ = false;
};

}  // namespace zq47
