// SPDX-License-Identifier: MIT
// The adapter's I2C bus: the master's bus conditions reach every device on it, the
// devices' acknowledges and data come back wired-AND, and the time the bus would take
// on a real wire is counted.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace corvanex::sim {

// A device on the bus, seen as a real one sees the bus: start conditions, bytes the
// master sends (true = the device pulled SDA low to acknowledge), bytes it drives
// itself, and the stop condition.
class I2cDevice {
public:
    virtual ~I2cDevice() = default;
    virtual void start() = 0; // a start or a repeated start
    virtual bool write(uint8_t byte) = 0;
    virtual uint8_t read() = 0; // FFH when the device does not drive SDA
    virtual bool stop() = 0;    // true when the stop begins a write cycle
};

class I2cBus {
public:
    void attach(I2cDevice& device) { devices_.push_back(&device); }

    void start();
    bool write(uint8_t byte); // true when some device acknowledged
    uint8_t read();
    void stop();

    // What the transfers so far would have taken at the given clock (0: no time at all):
    // nine clocks a byte, one for each start and stop, and each device's write cycle.
    std::chrono::nanoseconds wireTime(uint32_t clockHz) const;
    static constexpr std::chrono::milliseconds writeCycleTime{5};

private:
    std::vector<I2cDevice*> devices_;
    uint64_t clocks_ = 0;
    uint32_t writeCycles_ = 0;
};

} // namespace corvanex::sim
