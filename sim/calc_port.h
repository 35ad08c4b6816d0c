// What the calculator's conversations need from its end of the cable: blocks
// of bytes in both directions, a wait for the program to begin, and the wires'
// state. WirePort puts it on a CalcWire; tests may put it on a script.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/calc_wire.h"

namespace zq47 {

class CalcPort {
  public:
    virtual ~CalcPort() = default;

    // 0, -1 when the program did not answer in time, -2 when stopped.
    virtual int sendBytes(const uint8_t* data, size_t n) = 0;
    virtual int receiveBytes(uint8_t* data, size_t n) = 0;
    // 0 once the program pulls a wire; -1 after timeoutMs (-1 = no limit); -2
    // when stopped.
    virtual int waitForProgram(int timeoutMs) = 0;
    // Lets go of both wires.
    virtual void release() = 0;
    // True while neither wire is pulled by the program.
    virtual bool linesIdle() = 0;
    // Makes every wait return -2 (from any thread) / undoes that.
    virtual void stop() {}
    virtual void clearStop() {}
};

// The calculator's end of a virtual cable.
class WirePort : public CalcPort {
  public:
    explicit WirePort(CalcWire& wire) : wire_(wire) {}

    int sendBytes(const uint8_t* data, size_t n) override { return wire_.sendBytes(data, n); }
    int receiveBytes(uint8_t* data, size_t n) override { return wire_.receiveBytes(data, n); }
    int waitForProgram(int timeoutMs) override { return wire_.waitForProgram(timeoutMs); }
    void release() override { wire_.release(); }
    bool linesIdle() override { return (wire_.readWires() & 3) == 3; }
    void stop() override { wire_.stop(); }
    void clearStop() override { wire_.clearStop(); }

  private:
    CalcWire& wire_;
};

}  // namespace zq47
