// SPDX-License-Identifier: MIT
// The programs reach the adapter only through this interface, so that tests can
// watch every call (see RecordingAdapter) while the real library does the work.
#pragma once

#include "CorvaneX.h"

#include <cstdint>

// Each operation of the library's C interface appears here with the same name and parameter types,
// so an implementation can pass every call on unchanged. Results keep the library's convention:
// CORVANE_INVALID_HANDLE (-1) from open, and non-zero for success or 0 for failure elsewhere.
class Adapter {
public:
    // Virtual so that deleting a derived adapter through an Adapter pointer runs the derived
    // destructor.
    virtual ~Adapter() = default;

    virtual CorvaneHandle Corvane_OpenDevice(uint32_t devIndex) = 0;
    virtual void Corvane_CloseDevice(uint32_t devIndex) = 0;
    // As in CorvaneX.h, deviceId may be null or empty and a null routine unregisters. The routine
    // is later called on a thread of the library with CORVANE_EVENT_REMOVED (0) or
    // CORVANE_EVENT_ATTACHED (3).
    virtual CorvaneBool Corvane_SetDeviceNotify(uint32_t devIndex, const char* deviceId,
                                                CorvaneNotifyRoutine routine) = 0;
    // deviceAddress is the 7-bit address, 0x50 for the evaluation board's EEPROM, and one byte
    // comes back through outByte.
    virtual CorvaneBool Corvane_ReadI2C(uint32_t devIndex, uint8_t deviceAddress,
                                        uint8_t cellAddress, uint8_t* outByte) = 0;
    virtual CorvaneBool Corvane_WriteI2C(uint32_t devIndex, uint8_t deviceAddress,
                                         uint8_t cellAddress, uint8_t byte) = 0;
    // The first byte of writeBuffer is the 8-bit address with its R/W bit. For example, 0x50 for a
    // write is sent as 0xA0. readLength bytes are read after a repeated start.
    virtual CorvaneBool Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                          const uint8_t* writeBuffer, uint32_t readLength,
                                          uint8_t* readBuffer) = 0;
    // eepromType is a CorvaneEepromType number from 0 to 12, the same index as chipTypeTable in
    // EepromTypes.h.
    virtual CorvaneBool Corvane_ReadEEPROM(uint32_t devIndex, uint32_t eepromType,
                                           uint32_t startAddress, uint32_t length,
                                           uint8_t* buffer) = 0;
    virtual CorvaneBool Corvane_WriteEEPROM(uint32_t devIndex, uint32_t eepromType,
                                            uint32_t startAddress, uint32_t length,
                                            const uint8_t* buffer) = 0;
    // For this and the seven block transfers after it, *length is the count asked for on entry and
    // the count transferred on return.
    virtual CorvaneBool Corvane_EppReadData(uint32_t devIndex, uint8_t* buffer,
                                            uint32_t* length) = 0;
    virtual CorvaneBool Corvane_EppWriteData(uint32_t devIndex, const uint8_t* buffer,
                                             uint32_t* length) = 0;
    virtual CorvaneBool Corvane_EppReadAddr(uint32_t devIndex, uint8_t* buffer,
                                            uint32_t* length) = 0;
    virtual CorvaneBool Corvane_EppWriteAddr(uint32_t devIndex, const uint8_t* buffer,
                                             uint32_t* length) = 0;
    virtual CorvaneBool Corvane_MemReadAddr0(uint32_t devIndex, uint8_t* buffer,
                                             uint32_t* length) = 0;
    virtual CorvaneBool Corvane_MemWriteAddr0(uint32_t devIndex, const uint8_t* buffer,
                                              uint32_t* length) = 0;
    virtual CorvaneBool Corvane_MemReadAddr1(uint32_t devIndex, uint8_t* buffer,
                                             uint32_t* length) = 0;
    virtual CorvaneBool Corvane_MemWriteAddr1(uint32_t devIndex, const uint8_t* buffer,
                                              uint32_t* length) = 0;
};
