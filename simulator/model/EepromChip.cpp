// SPDX-License-Identifier: MIT
// The EEPROM's side of the bus protocol.
#include "EepromChip.h"

#include <algorithm>

#include <cassert>

namespace corvanex::sim {

EepromChip::EepromChip(int type)
    : EepromChip(type, std::vector<uint8_t>(chipType(type).capacity, 0xFF)) {}

EepromChip::EepromChip(int type, std::vector<uint8_t> memory)
    : type_(type), chip_(chipType(type)), memory_(std::move(memory)), page_(chip_.pageSize),
      loaded_(chip_.pageSize) {
    assert(memory_.size() == chip_.capacity);
}

// 1010 A2 A1 A0 with the pins at ground; the low blockBits of the three carry address
// bits instead of pins, so a 24C16 answers at 50H..57H and a 24C02 at 50H alone.
bool EepromChip::answersTo(uint8_t address7) const {
    return (address7 >> 3) == (eepromBaseAddress >> 3) && ((address7 & 7) >> chip_.blockBits) == 0;
}

void EepromChip::discardPage() {
    std::fill(loaded_.begin(), loaded_.end(), false);
    anyLoaded_ = false;
}

void EepromChip::start(std::chrono::nanoseconds now) {
    // A start before the stop abandons a page write: only a stop begins the write cycle.
    discardPage();
    // During its write cycle the chip's inputs are off: it sees the start no more than
    // the bytes after it, and so acknowledges nothing until the cycle is over.
    phase_ = now < busyUntil_ ? Phase::Idle : Phase::DeviceAddress;
}

bool EepromChip::write(uint8_t byte) {
    switch (phase_) {
    case Phase::DeviceAddress: {
        const uint8_t address7 = byte >> 1;
        if (!answersTo(address7)) {
            phase_ = Phase::Idle;
            return false;
        }
        if (byte & 1) {
            // A read goes on from the address counter; the block bits of a read's device
            // address are not looked at.
            phase_ = Phase::Reading;
        } else {
            block_ = address7 & ((1u << chip_.blockBits) - 1);
            phase_ = chip_.addressBytes == 2 ? Phase::AddressHigh : Phase::AddressLow;
        }
        return true;
    }
    case Phase::AddressHigh:
        addressHigh_ = byte;
        phase_ = Phase::AddressLow;
        return true;
    case Phase::AddressLow: {
        uint32_t address = byte;
        if (chip_.addressBytes == 2)
            address |= uint32_t(addressHigh_) << 8;
        address |= block_ << (8 * chip_.addressBytes);
        counter_ = address & (chip_.capacity - 1);
        pageBase_ = counter_ & ~(chip_.pageSize - 1);
        discardPage();
        phase_ = Phase::Data;
        return true;
    }
    case Phase::Data: {
        // Bytes beyond the end of the page wrap to its start and replace what was loaded.
        const uint32_t offset = counter_ - pageBase_;
        page_[offset] = byte;
        loaded_[offset] = true;
        anyLoaded_ = true;
        counter_ = pageBase_ + (offset + 1) % chip_.pageSize;
        return true;
    }
    case Phase::Reading: // the chip drives SDA; it acknowledges nothing
    case Phase::Idle:
        return false;
    }
    return false;
}

uint8_t EepromChip::read() {
    if (phase_ != Phase::Reading)
        return 0xFF;
    const uint8_t byte = memory_[counter_];
    counter_ = (counter_ + 1) % chip_.capacity; // sequential reads roll over at the end
    return byte;
}

bool EepromChip::stop(std::chrono::nanoseconds now) {
    const bool commit = phase_ == Phase::Data && anyLoaded_ && !writeProtect_;
    if (commit) {
        for (uint32_t i = 0; i < chip_.pageSize; ++i)
            if (loaded_[i])
                memory_[pageBase_ + i] = page_[i];
        const uint32_t pageEnd = pageBase_ + chip_.pageSize;
        writtenFirst_ = modified_ ? std::min(writtenFirst_, pageBase_) : pageBase_;
        writtenEnd_ = modified_ ? std::max(writtenEnd_, pageEnd) : pageEnd;
        modified_ = true;
        if (writeCycleTime_.count() > 0)
            busyUntil_ = now + writeCycleTime_;
    }
    discardPage();
    phase_ = Phase::Idle;
    return commit;
}

} // namespace corvanex::sim
