// SPDX-License-Identifier: MIT
// A 24-series EEPROM as it answers on the bus: the device addresses it acknowledges,
// the cell address bytes it takes, its page buffer and its address counter. A pure
// model with no files and no clock, so that it can be driven by any sequence of bus
// conditions.
#pragma once

#include "ChipTypes.h"
#include "I2cBus.h"

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvanex::sim {

class EepromChip : public I2cDevice {
public:
    explicit EepromChip(int type); // erased to FFH
    // memory.size() must be the type's capacity.
    EepromChip(int type, std::vector<uint8_t> memory);

    int type() const { return type_; }
    const std::vector<uint8_t>& memory() const { return memory_; }
    std::vector<uint8_t> takeMemory() { return std::move(memory_); }
    bool modified() const { return modified_; } // some page was written since construction
    // The bytes those writes may have changed, [first, end): (0, 0) when none. Bytes
    // outside it are as the chip was made with.
    std::pair<uint32_t, uint32_t> writtenSpan() const {
        return modified_ ? std::pair{writtenFirst_, writtenEnd_} : std::pair{0u, 0u};
    }
    uint32_t addressCounter() const { return counter_; }
    // The counter survives between transactions as long as the chip has power; the
    // adapter keeps it between its calls. Taken modulo the capacity.
    void setAddressCounter(uint32_t counter) { counter_ = counter % chip_.capacity; }

    // tWR: after a stop that ends a page write the chip is busy for this long and
    // answers no start (0, the default: the cycle takes no time).
    void setWriteCycleTime(std::chrono::nanoseconds time) { writeCycleTime_ = time; }
    // Bus time until which the chip is busy; 0 when it is not.
    std::chrono::nanoseconds busyUntil() const { return busyUntil_; }
    void setBusyUntil(std::chrono::nanoseconds until) { busyUntil_ = until; }

    // WP high: the chip acknowledges data as always but writes nothing and begins no
    // write cycle.
    void setWriteProtect(bool on) { writeProtect_ = on; }

    void start(std::chrono::nanoseconds now) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;
    bool stop(std::chrono::nanoseconds now) override;

private:
    enum class Phase { Idle, DeviceAddress, AddressHigh, AddressLow, Data, Reading };

    bool answersTo(uint8_t address7) const;
    void discardPage();

    int type_;
    ChipType chip_;
    std::vector<uint8_t> memory_;
    Phase phase_ = Phase::Idle;
    uint32_t block_ = 0; // block bits of the last device address for a write
    uint8_t addressHigh_ = 0;
    uint32_t counter_ = 0;  // the address counter
    uint32_t pageBase_ = 0; // page of the write in progress
    std::vector<uint8_t> page_;
    std::vector<bool> loaded_; // bytes of page_ the master sent
    bool anyLoaded_ = false;
    bool modified_ = false;
    uint32_t writtenFirst_ = 0;
    uint32_t writtenEnd_ = 0;
    bool writeProtect_ = false;
    std::chrono::nanoseconds writeCycleTime_{0};
    std::chrono::nanoseconds busyUntil_{0};
};

} // namespace corvanex::sim
