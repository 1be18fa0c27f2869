// SPDX-License-Identifier: MIT
// A 24-series EEPROM as it answers on the bus: the device addresses it acknowledges,
// the cell address bytes it takes, its page buffer and its address counter. A pure
// model with no files and no clock, so that it can be driven by any sequence of bus
// conditions.
#pragma once

#include "ChipTypes.h"
#include "I2cBus.h"

#include <cstdint>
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
    uint32_t addressCounter() const { return counter_; }

    void start() override;
    bool write(uint8_t byte) override;
    uint8_t read() override;
    bool stop() override;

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
};

} // namespace corvanex::sim
