// The calculator's end of the two wires, on a virtual cable file. Written from
// the calculator's side of the handshake: it drives its own release byte and
// reads the program's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zq47 {

class CalcWire {
  public:
    CalcWire() = default;
    ~CalcWire();
    CalcWire(const CalcWire&) = delete;
    CalcWire& operator=(const CalcWire&) = delete;

    // Opens or creates the cable file; a missing or empty file is made into a
    // cable. False when it cannot be had or is not a cable (then it is left
    // as it was).
    bool attach(const std::string& path);
    void detach();
    bool attached() const;

    // Results: 0 success, -1 the program did not answer within the 34-tick
    // limit, -2 stop() was called.
    int sendByte(uint8_t b);
    // The byte, or -1 / -2.
    int receiveByte();
    // Pauses at least 90 clocks, then sends the bytes.
    int sendBytes(const uint8_t* data, size_t n);
    int receiveBytes(uint8_t* data, size_t n);

    // Waits until the program pulls a wire: 0; -1 after timeoutMs (-1 = no
    // limit); -2 after stop(). Sleeps between readings.
    int waitForProgram(int timeoutMs);

    // Releases both wires.
    void release();

    // Makes every wait return -2, from any thread; clearStop() undoes it.
    void stop();
    void clearStop();

    // Both wires as the calculator reads them: bit 0 wire 0, bit 1 wire 1, 1 = high.
    uint8_t readWires();

  private:
    struct Impl;
    Impl* impl_ = nullptr;
    std::atomic<bool> stopped_{false};
};

}  // namespace zq47
