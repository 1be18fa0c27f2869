// SPDX-License-Identifier: MIT
// A fake adapter for the engine's unit tests: a chip in memory behind the EEPROM calls.
#pragma once

#include "Adapter.h"
#include "ChipTypes.h"
#include "Transfers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace parvex::eeprom {

// An Adapter with a chip in memory that fails the EEPROM calls it is told to fail and
// keeps the chunks it was asked for.
class ChipInMemory : public Adapter {
public:
    explicit ChipInMemory(int type)
        : memory(chipTypes()[static_cast<size_t>(type)].capacity, 0xFF), type_(type) {}

    std::vector<uint8_t> memory;
    std::vector<Chunk> calls;
    std::set<size_t> failingCalls; // by index into calls

    CorvaneBool Corvane_ReadEEPROM(uint32_t, uint32_t type, uint32_t start, uint32_t length,
                                   uint8_t* buffer) override {
        if (!admit(type, start, length))
            return 0;
        std::copy_n(memory.begin() + start, length, buffer);
        return 1;
    }
    CorvaneBool Corvane_WriteEEPROM(uint32_t, uint32_t type, uint32_t start, uint32_t length,
                                    const uint8_t* buffer) override {
        if (!admit(type, start, length))
            return 0;
        std::copy_n(buffer, length, memory.begin() + start);
        return 1;
    }

    bool acknowledges = true; // the chip answers a probe of its address
    bool opens = true;        // the adapter can be opened

    CorvaneHandle Corvane_OpenDevice(uint32_t) override {
        return opens ? 1 : CORVANE_INVALID_HANDLE;
    }
    void Corvane_CloseDevice(uint32_t) override {}
    CorvaneBool Corvane_SetDeviceNotify(uint32_t, const char*, CorvaneNotifyRoutine) override {
        return 0;
    }
    CorvaneBool Corvane_ReadI2C(uint32_t, uint8_t, uint8_t, uint8_t*) override { return 0; }
    CorvaneBool Corvane_WriteI2C(uint32_t, uint8_t, uint8_t, uint8_t) override { return 0; }
    CorvaneBool Corvane_StreamI2C(uint32_t, uint32_t writeLength, const uint8_t*,
                                  uint32_t readLength, uint8_t*) override {
        return writeLength == 1 && readLength == 0 && acknowledges;
    }
    CorvaneBool Corvane_EppReadData(uint32_t, uint8_t*, uint32_t*) override { return 0; }
    CorvaneBool Corvane_EppWriteData(uint32_t, const uint8_t*, uint32_t*) override { return 0; }
    CorvaneBool Corvane_EppReadAddr(uint32_t, uint8_t*, uint32_t*) override { return 0; }
    CorvaneBool Corvane_EppWriteAddr(uint32_t, const uint8_t*, uint32_t*) override { return 0; }
    CorvaneBool Corvane_MemReadAddr0(uint32_t, uint8_t*, uint32_t*) override { return 0; }
    CorvaneBool Corvane_MemWriteAddr0(uint32_t, const uint8_t*, uint32_t*) override { return 0; }
    CorvaneBool Corvane_MemReadAddr1(uint32_t, uint8_t*, uint32_t*) override { return 0; }
    CorvaneBool Corvane_MemWriteAddr1(uint32_t, const uint8_t*, uint32_t*) override { return 0; }

private:
    bool admit(uint32_t type, uint32_t start, uint32_t length) {
        calls.push_back({start, length});
        EXPECT_EQ(type, static_cast<uint32_t>(type_));
        EXPECT_LE(uint64_t(start) + length, memory.size());
        return !failingCalls.count(calls.size() - 1);
    }
    int type_;
};

} // namespace parvex::eeprom
