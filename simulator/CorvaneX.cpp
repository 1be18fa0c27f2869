// The exported operations of the simulated adapter library (first outline: every
// operation fails until the model behind it is in place).
#include "CorvaneX.h"

extern "C" {

// Every export here reports failure without doing anything: the open returns the invalid handle,
// the close does nothing, and each CorvaneBool call returns 0 and leaves its output buffers and
// counts untouched.
CorvaneHandle Corvane_OpenDevice(uint32_t) { return CORVANE_INVALID_HANDLE; }
void Corvane_CloseDevice(uint32_t) {}
// The notify routine and its name are never stored, so the routine is never called.
CorvaneBool Corvane_SetDeviceNotify(uint32_t, const char*, CorvaneNotifyRoutine) { return 0; }
CorvaneBool Corvane_ReadI2C(uint32_t, uint8_t, uint8_t, uint8_t*) { return 0; }
CorvaneBool Corvane_WriteI2C(uint32_t, uint8_t, uint8_t, uint8_t) { return 0; }
CorvaneBool Corvane_StreamI2C(uint32_t, uint32_t, const uint8_t*, uint32_t, uint8_t*) { return 0; }
CorvaneBool Corvane_ReadEEPROM(uint32_t, uint32_t, uint32_t, uint32_t, uint8_t*) { return 0; }
CorvaneBool Corvane_WriteEEPROM(uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t*) { return 0; }
// The Epp and Mem calls take a buffer and a count pointer, and neither is read or written.
CorvaneBool Corvane_EppReadData(uint32_t, uint8_t*, uint32_t*) { return 0; }
CorvaneBool Corvane_EppWriteData(uint32_t, const uint8_t*, uint32_t*) { return 0; }
CorvaneBool Corvane_EppReadAddr(uint32_t, uint8_t*, uint32_t*) { return 0; }
CorvaneBool Corvane_EppWriteAddr(uint32_t, const uint8_t*, uint32_t*) { return 0; }
CorvaneBool Corvane_MemReadAddr0(uint32_t, uint8_t*, uint32_t*) { return 0; }
CorvaneBool Corvane_MemWriteAddr0(uint32_t, const uint8_t*, uint32_t*) { return 0; }
CorvaneBool Corvane_MemReadAddr1(uint32_t, uint8_t*, uint32_t*) { return 0; }
CorvaneBool Corvane_MemWriteAddr1(uint32_t, const uint8_t*, uint32_t*) { return 0; }
}
