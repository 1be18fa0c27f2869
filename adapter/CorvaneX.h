// SPDX-License-Identifier: MIT
/* The adapter library's C interface: the operations both programs call.
 * The simulated adapter in simulator/ implements exactly these. */
#ifndef CORVANEX_H
#define CORVANEX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(CORVANEX_BUILDING_LIBRARY)
#define CORVANE_API __attribute__((visibility("default")))
#else
#define CORVANE_API
#endif

/* File name under which the programs find the library. */
#define CORVANEX_LIBRARY_NAME "libCorvaneX.so"

/* Result of Corvane_OpenDevice: -1 when the adapter could not be opened. */
typedef intptr_t CorvaneHandle;
#define CORVANE_INVALID_HANDLE ((CorvaneHandle)-1)

/* Results of the other operations: non-zero on success, 0 on failure. */
typedef int32_t CorvaneBool;

/* Plug-event codes passed to the notify routine. */
#define CORVANE_EVENT_REMOVED 0u
#define CORVANE_EVENT_ATTACHED 3u

/* Called on a thread of the library with one of the plug-event codes. */
typedef void (*CorvaneNotifyRoutine)(uint32_t eventCode);

/* EEPROM type numbers, in the order of the type buttons of both programs. */
enum CorvaneEepromType {
    CORVANE_24C01 = 0,
    CORVANE_24C02 = 1,
    CORVANE_24C04 = 2,
    CORVANE_24C08 = 3,
    CORVANE_24C16 = 4,
    CORVANE_24C32 = 5,
    CORVANE_24C64 = 6,
    CORVANE_24C128 = 7,
    CORVANE_24C256 = 8,
    CORVANE_24C512 = 9,
    CORVANE_24C1024 = 10,
    CORVANE_24C2048 = 11,
    CORVANE_24C4096 = 12
};
#define CORVANE_EEPROM_TYPE_COUNT 13

CORVANE_API CorvaneHandle Corvane_OpenDevice(uint32_t devIndex);
CORVANE_API void Corvane_CloseDevice(uint32_t devIndex);
/* deviceId may be null or empty; a null routine unregisters. */
CORVANE_API CorvaneBool Corvane_SetDeviceNotify(uint32_t devIndex, const char* deviceId,
                                                CorvaneNotifyRoutine routine);

/* deviceAddress is the 7-bit I2C address (50H for the evaluation board's EEPROM). */
CORVANE_API CorvaneBool Corvane_ReadI2C(uint32_t devIndex, uint8_t deviceAddress,
                                        uint8_t cellAddress, uint8_t* outByte);
CORVANE_API CorvaneBool Corvane_WriteI2C(uint32_t devIndex, uint8_t deviceAddress,
                                         uint8_t cellAddress, uint8_t byte);
/* Writes writeLength bytes (the first is the 8-bit device address with its R/W bit),
 * then reads readLength bytes after a repeated start. */
CORVANE_API CorvaneBool Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                          const uint8_t* writeBuffer, uint32_t readLength,
                                          uint8_t* readBuffer);

CORVANE_API CorvaneBool Corvane_ReadEEPROM(uint32_t devIndex, uint32_t eepromType,
                                           uint32_t startAddress, uint32_t length, uint8_t* buffer);
CORVANE_API CorvaneBool Corvane_WriteEEPROM(uint32_t devIndex, uint32_t eepromType,
                                            uint32_t startAddress, uint32_t length,
                                            const uint8_t* buffer);

/* Parallel-port block transfers: *length is the count asked for on entry and the
 * count transferred on return. */
CORVANE_API CorvaneBool Corvane_EppReadData(uint32_t devIndex, uint8_t* buffer, uint32_t* length);
CORVANE_API CorvaneBool Corvane_EppWriteData(uint32_t devIndex, const uint8_t* buffer,
                                             uint32_t* length);
CORVANE_API CorvaneBool Corvane_EppReadAddr(uint32_t devIndex, uint8_t* buffer, uint32_t* length);
CORVANE_API CorvaneBool Corvane_EppWriteAddr(uint32_t devIndex, const uint8_t* buffer,
                                             uint32_t* length);
CORVANE_API CorvaneBool Corvane_MemReadAddr0(uint32_t devIndex, uint8_t* buffer, uint32_t* length);
CORVANE_API CorvaneBool Corvane_MemWriteAddr0(uint32_t devIndex, const uint8_t* buffer,
                                              uint32_t* length);
CORVANE_API CorvaneBool Corvane_MemReadAddr1(uint32_t devIndex, uint8_t* buffer, uint32_t* length);
CORVANE_API CorvaneBool Corvane_MemWriteAddr1(uint32_t devIndex, const uint8_t* buffer,
                                              uint32_t* length);

#ifdef __cplusplus
}
#endif

#endif
