// SPDX-License-Identifier: MIT
// Test support: an Adapter that passes every call on to a real one (the simulated
// library) and keeps a record of it, so that tests can check the calls a program made.
#pragma once

#include "../Adapter.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct AdapterCall {
    std::string operation; // e.g. "Corvane_MemWriteAddr0"
    uint32_t devIndex = 0;
    std::vector<int64_t> args;    // the numeric arguments after the device index, in order;
                                  // for block operations the length passed in
    std::vector<uint8_t> written; // bytes handed to the library
    std::vector<uint8_t> read;    // bytes the library gave back (on success)
    int64_t result = 0;
    std::optional<uint32_t> lengthOut; // block operations: the count the call left
};

class RecordingAdapter : public Adapter {
public:
    explicit RecordingAdapter(Adapter& inner) : inner_(inner) {}

    std::vector<AdapterCall> calls() const;
    std::vector<std::string> operations() const; // the names only, in order
    void clear();
    // The next parallel-port call reports this count instead of the library's,
    // to show how a program treats a count it did not expect.
    void reportNextCount(uint32_t count);
    // Runs inside each call, once it is recorded and before it returns to the caller, on
    // the caller's thread: to look at what the program shows while the library works.
    void setObserver(std::function<void(const AdapterCall&)> observer);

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
    template <typename Op>
    CorvaneBool block(const char* name, uint32_t devIndex, const uint8_t* writeBuffer,
                      uint8_t* readBuffer, uint32_t* length, Op op);
    void record(AdapterCall call);

    Adapter& inner_;
    mutable std::mutex mutex_;
    std::vector<AdapterCall> calls_;
    std::optional<uint32_t> nextCount_;
    std::function<void(const AdapterCall&)> observer_;
};
