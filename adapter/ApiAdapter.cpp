// SPDX-License-Identifier: MIT
// Forwarding from the Adapter interface to the library's table of operations.
#include "ApiAdapter.h"

#include <utility>

// Only stores the loader; nothing is loaded until the first call that needs the table.
ApiAdapter::ApiAdapter(Loader loader) : loader_(std::move(loader)) {}

const CorvaneApi* ApiAdapter::api() {
    // call_once runs the loader exactly once even when threads race, and the others wait until
    // result_ is filled. If the loader throws, the flag stays unset, so the next call tries again.
    std::call_once(loaded_, [this] { result_ = loader_(); });
    return result_.api;
}

std::string ApiAdapter::loadError() {
    // Called only to force the load, so result_.error is filled before it is read; an empty result
    // means the library is usable.
    api();
    return result_.error;
}

std::string ApiAdapter::lastCallFailure() {
    auto* a = api();
    // lastError is optional, so a missing table, a missing export and a null reason all give the
    // empty string. The returned std::string copies the text, which the library keeps only until
    // the thread's next call into it.
    const char* reason = a && a->lastError ? a->lastError() : nullptr;
    return reason ? reason : "";
}

// Without a library every call fails the way the library reports failure.
CorvaneHandle ApiAdapter::Corvane_OpenDevice(uint32_t devIndex) {
    // With no table, the call returns the same -1 the library itself uses for an adapter that
    // cannot be opened.
    auto* a = api();
    return a ? a->Corvane_OpenDevice(devIndex) : CORVANE_INVALID_HANDLE;
}

void ApiAdapter::Corvane_CloseDevice(uint32_t devIndex) {
    // Close reports nothing, so without a library it does nothing at all.
    if (auto* a = api())
        a->Corvane_CloseDevice(devIndex);
}

CorvaneBool ApiAdapter::Corvane_SetDeviceNotify(uint32_t devIndex, const char* deviceId,
                                                CorvaneNotifyRoutine routine) {
    auto* a = api();
    // 0 is the library's own failure value for CorvaneBool, so callers cannot tell a missing
    // library from a refused call.
    return a ? a->Corvane_SetDeviceNotify(devIndex, deviceId, routine) : 0;
}

CorvaneBool ApiAdapter::Corvane_ReadI2C(uint32_t devIndex, uint8_t deviceAddress,
                                        uint8_t cellAddress, uint8_t* outByte) {
    auto* a = api();
    return a ? a->Corvane_ReadI2C(devIndex, deviceAddress, cellAddress, outByte) : 0;
}

CorvaneBool ApiAdapter::Corvane_WriteI2C(uint32_t devIndex, uint8_t deviceAddress,
                                         uint8_t cellAddress, uint8_t byte) {
    auto* a = api();
    return a ? a->Corvane_WriteI2C(devIndex, deviceAddress, cellAddress, byte) : 0;
}

CorvaneBool ApiAdapter::Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                          const uint8_t* writeBuffer, uint32_t readLength,
                                          uint8_t* readBuffer) {
    auto* a = api();
    return a ? a->Corvane_StreamI2C(devIndex, writeLength, writeBuffer, readLength, readBuffer) : 0;
}

CorvaneBool ApiAdapter::Corvane_ReadEEPROM(uint32_t devIndex, uint32_t eepromType,
                                           uint32_t startAddress, uint32_t length,
                                           uint8_t* buffer) {
    auto* a = api();
    return a ? a->Corvane_ReadEEPROM(devIndex, eepromType, startAddress, length, buffer) : 0;
}

CorvaneBool ApiAdapter::Corvane_WriteEEPROM(uint32_t devIndex, uint32_t eepromType,
                                            uint32_t startAddress, uint32_t length,
                                            const uint8_t* buffer) {
    auto* a = api();
    return a ? a->Corvane_WriteEEPROM(devIndex, eepromType, startAddress, length, buffer) : 0;
}

// The eight parallel-port operations share one shape.
#define FORWARD_BLOCK_OPERATION(name, Buffer)                                                      \
    CorvaneBool ApiAdapter::name(uint32_t devIndex, Buffer buffer, uint32_t* length) {             \
        auto* a = api();                                                                           \
        return a ? a->name(devIndex, buffer, length) : 0;                                          \
    }
// Each expansion defines one override, with uint8_t* for reads and const uint8_t* for writes to
// match Adapter. length is passed through untouched, so without a library *length still holds the
// count asked for.
FORWARD_BLOCK_OPERATION(Corvane_EppReadData, uint8_t*)
FORWARD_BLOCK_OPERATION(Corvane_EppWriteData, const uint8_t*)
FORWARD_BLOCK_OPERATION(Corvane_EppReadAddr, uint8_t*)
FORWARD_BLOCK_OPERATION(Corvane_EppWriteAddr, const uint8_t*)
FORWARD_BLOCK_OPERATION(Corvane_MemReadAddr0, uint8_t*)
FORWARD_BLOCK_OPERATION(Corvane_MemWriteAddr0, const uint8_t*)
FORWARD_BLOCK_OPERATION(Corvane_MemReadAddr1, uint8_t*)
FORWARD_BLOCK_OPERATION(Corvane_MemWriteAddr1, const uint8_t*)
#undef FORWARD_BLOCK_OPERATION
