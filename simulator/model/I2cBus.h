// SPDX-License-Identifier: MIT
// The adapter's I2C bus: the master's bus conditions reach every device on it, the
// devices' acknowledges and data come back wired-AND, the time the bus would take on a
// real wire is counted at its clock, faults aimed at an address or a byte refuse what a
// missing or broken device would, and a recorder, when given, sees every condition.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvanex::sim {

class WireRecorder;

// A device on the bus, seen as a real one sees the bus: start conditions, bytes the
// master sends (true = the device pulled SDA low to acknowledge), bytes it drives
// itself, and the stop condition. `now` is the bus time of the condition.
class I2cDevice {
public:
    virtual ~I2cDevice() = default;
    virtual void start(std::chrono::nanoseconds now) = 0; // a start or a repeated start
    virtual bool write(uint8_t byte) = 0;
    virtual uint8_t read() = 0;                          // FFH when the device does not drive SDA
    virtual bool stop(std::chrono::nanoseconds now) = 0; // true when a write cycle begins
};

// Faults injected on the bus. nakByte is used up when it strikes.
struct BusFaults {
    std::optional<uint8_t> nakAddress; // 7-bit: no device answers there
    // The Nth byte (1 = the device address) after the next start that addresses a device
    // for writing is refused; 0: none. It waits for a write long enough.
    uint32_t nakByte = 0;
};

class I2cBus {
public:
    // At `clockHz` the bus time moves on nine clocks a byte and one for each start and
    // stop; at 0 it stands still (no wire timing).
    explicit I2cBus(uint32_t clockHz = 0) : clockHz_(clockHz) {}

    void attach(I2cDevice& device) { devices_.push_back(&device); }
    void setFaults(BusFaults* faults) { faults_ = faults; }
    void setRecorder(WireRecorder* recorder) { recorder_ = recorder; }

    void start();
    bool write(uint8_t byte); // true when some device acknowledged
    // The master's acknowledge goes on the ninth clock: false on the last byte it reads.
    uint8_t read(bool acknowledge = true);
    void stop();

    uint32_t clockHz() const { return clockHz_; }
    std::chrono::nanoseconds elapsed() const; // bus time so far

private:
    void tick(uint32_t clocks) { clocks_ += clocks; }

    std::vector<I2cDevice*> devices_;
    uint32_t clockHz_;
    uint64_t clocks_ = 0;
    BusFaults* faults_ = nullptr;
    WireRecorder* recorder_ = nullptr;
    uint32_t sentSinceStart_ = 0; // bytes the master sent since the last start
    bool writing_ = false;        // the last start addressed a device for writing
    bool muted_ = false;          // no device hears the rest of this part
};

} // namespace corvanex::sim
