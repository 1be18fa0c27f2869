// SPDX-License-Identifier: MIT
// The I2C bus with its wired-AND lines and its wire-time count.
#include "I2cBus.h"

namespace corvanex::sim {

void I2cBus::start() {
    ++clocks_;
    for (I2cDevice* device : devices_)
        device->start();
}

bool I2cBus::write(uint8_t byte) {
    clocks_ += 9;
    bool acknowledged = false;
    for (I2cDevice* device : devices_)
        acknowledged = device->write(byte) || acknowledged;
    return acknowledged;
}

uint8_t I2cBus::read() {
    clocks_ += 9;
    uint8_t sda = 0xFF; // pulled up; any device may pull bits low
    for (I2cDevice* device : devices_)
        sda &= device->read();
    return sda;
}

void I2cBus::stop() {
    ++clocks_;
    bool cycle = false;
    for (I2cDevice* device : devices_)
        cycle = device->stop() || cycle;
    // Devices write in parallel; the master waits for the slowest, so one cycle per stop.
    if (cycle)
        ++writeCycles_;
}

std::chrono::nanoseconds I2cBus::wireTime(uint32_t clockHz) const {
    if (clockHz == 0)
        return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{clocks_ * 1000000000ull / clockHz} +
           writeCycles_ * std::chrono::nanoseconds(writeCycleTime);
}

} // namespace corvanex::sim
