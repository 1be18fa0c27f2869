// SPDX-License-Identifier: MIT
// The adapter both programs call the library through: each call runs under the wait
// cursor, so that a long transfer (most of a second for a large EEPROM write) shows that
// the window is busy rather than hung. The calls stay synchronous on the calling thread.
#pragma once

#include "Adapter.h"

#include <functional>

// Shows the wait cursor from construction to destruction, on the user-interface thread
// only. Guards that nest (a call made while another is running) show it once, so the
// cursor is back to normal as soon as the outermost guard ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool counted_ = false;
};

class WaitCursorAdapter : public Adapter {
public:
    // Asked for the adapter at every call, so that a program can swap what lies behind
    // (tests put a recording adapter there) while handlers keep calling this one.
    using Target = std::function<Adapter&()>;
    explicit WaitCursorAdapter(Target target);

    CorvaneHandle Corvane_OpenDevice(uint32_t devIndex) override;
    void Corvane_CloseDevice(uint32_t devIndex) override;
    CorvaneBool Corvane_SetDeviceNotify(uint32_t devIndex, const char* deviceId,
                                        CorvaneNotifyRoutine routine) override;
    CorvaneBool Corvane_ReadI2C(uint32_t devIndex, uint8_t deviceAddress, uint8_t cellAddress,
                                uint8_t* outByte) override;
    CorvaneBool Corvane_WriteI2C(uint32_t devIndex, uint8_t deviceAddress, uint8_t cellAddress,
                                 uint8_t byte) override;
    CorvaneBool Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                  const uint8_t* writeBuffer, uint32_t readLength,
                                  uint8_t* readBuffer) override;
    CorvaneBool Corvane_ReadEEPROM(uint32_t devIndex, uint32_t eepromType, uint32_t startAddress,
                                   uint32_t length, uint8_t* buffer) override;
    CorvaneBool Corvane_WriteEEPROM(uint32_t devIndex, uint32_t eepromType, uint32_t startAddress,
                                    uint32_t length, const uint8_t* buffer) override;
    CorvaneBool Corvane_EppReadData(uint32_t devIndex, uint8_t* buffer, uint32_t* length) override;
    CorvaneBool Corvane_EppWriteData(uint32_t devIndex, const uint8_t* buffer,
                                     uint32_t* length) override;
    CorvaneBool Corvane_EppReadAddr(uint32_t devIndex, uint8_t* buffer, uint32_t* length) override;
    CorvaneBool Corvane_EppWriteAddr(uint32_t devIndex, const uint8_t* buffer,
                                     uint32_t* length) override;
    CorvaneBool Corvane_MemReadAddr0(uint32_t devIndex, uint8_t* buffer, uint32_t* length) override;
    CorvaneBool Corvane_MemWriteAddr0(uint32_t devIndex, const uint8_t* buffer,
                                      uint32_t* length) override;
    CorvaneBool Corvane_MemReadAddr1(uint32_t devIndex, uint8_t* buffer, uint32_t* length) override;
    CorvaneBool Corvane_MemWriteAddr1(uint32_t devIndex, const uint8_t* buffer,
                                      uint32_t* length) override;

private:
    template <typename Result, typename... Params, typename... Args>
    Result call(Result (Adapter::*operation)(Params...), Args... args) {
        const WaitCursor busy;
        return (target_().*operation)(args...);
    }

    Target target_;
};
