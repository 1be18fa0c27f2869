// SPDX-License-Identifier: MIT
// The I2C bus with its wired-AND lines, its clock and its injected faults.
#include "I2cBus.h"

#include "WireTrace.h"

namespace corvanex::sim {

std::chrono::nanoseconds I2cBus::elapsed() const {
    if (clockHz_ == 0)
        return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{clocks_ * 1000000000ull / clockHz_};
}

void I2cBus::start() {
    const auto now = elapsed();
    if (recorder_)
        recorder_->start(now.count());
    tick(1);
    sentSinceStart_ = 0;
    writing_ = false;
    muted_ = false;
    for (I2cDevice* device : devices_)
        device->start(now);
}

bool I2cBus::write(uint8_t byte) {
    const auto now = elapsed();
    tick(9);
    if (++sentSinceStart_ == 1) {
        writing_ = !(byte & 1);
        muted_ = faults_ && faults_->nakAddress == (byte >> 1);
    }
    bool refused = muted_;
    if (!refused && faults_ && faults_->nakByte == sentSinceStart_ && writing_) {
        refused = true;
        faults_->nakByte = 0;
        // A refused device address leaves the devices waiting for one: none of them hears
        // the bytes after it either.
        muted_ = sentSinceStart_ == 1;
    }
    bool acknowledged = false;
    if (!refused)
        for (I2cDevice* device : devices_)
            acknowledged = device->write(byte) || acknowledged;
    if (recorder_)
        recorder_->byte(byte, true, acknowledged, now.count());
    return acknowledged;
}

uint8_t I2cBus::read(bool acknowledge) {
    const auto now = elapsed();
    tick(9);
    uint8_t sda = 0xFF; // pulled up; any device may pull bits low
    for (I2cDevice* device : devices_)
        sda &= device->read();
    if (recorder_)
        recorder_->byte(sda, false, acknowledge, now.count());
    return sda;
}

void I2cBus::stop() {
    const auto now = elapsed();
    if (recorder_)
        recorder_->stop(now.count());
    tick(1);
    sentSinceStart_ = 0;
    muted_ = false;
    // A write cycle starts once SDA has risen: the end of the stop.
    for (I2cDevice* device : devices_)
        device->stop(elapsed());
}

} // namespace corvanex::sim
