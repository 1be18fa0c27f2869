// SPDX-License-Identifier: MIT
// An Adapter that forwards to a table of the library's operations. The table is
// fetched at the first call, so a program that loads the library by name loads it
// exactly then; a library that cannot be had makes every call fail, never crash.
#pragma once

#include "Adapter.h"
#include "CorvaneApi.h"

#include <functional>
#include <mutex>
#include <string>

struct ApiLoadResult {
    const CorvaneApi* api = nullptr; // null when the library could not be had
    std::string error;               // why, for the user, when api is null
};

class ApiAdapter : public Adapter {
public:
    using Loader = std::function<ApiLoadResult()>;
    explicit ApiAdapter(Loader loader);

    // Loads the library if that was not tried yet. Empty when it is usable.
    std::string loadError();

    // Why the library's last call on this thread failed, in words with what to do, when
    // the library tells (CorvaneLastError.h); empty when it does not or has no reason.
    std::string lastCallFailure();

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
    const CorvaneApi* api();

    Loader loader_;
    std::once_flag loaded_;
    ApiLoadResult result_;
};

// Finds libCorvaneX.so next to the running program, else on the library path, and
// resolves every operation. Loads at most once per process.
ApiLoadResult loadCorvaneLibraryByName();

// The same, from a given file; for tests of the loader's error paths.
ApiLoadResult loadCorvaneLibraryFrom(const std::string& path);
