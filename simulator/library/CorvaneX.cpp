// SPDX-License-Identifier: MIT
// The operations libCorvaneX.so exports, the only symbols it exports besides the optional
// CorvaneSim_LastError. Each hands its call to the simulated adapter and stops every
// exception here: a C caller cannot take one, so a broken state folder becomes one line
// on stderr, the thread's reason for CorvaneSim_LastError, and a failed call.
#include "CorvaneX.h"
#include "CorvaneLastError.h"

#include "ErrorReport.h"
#include "SimulatedAdapter.h"

#include <exception>

using corvanex::sim::ParallelCycle;
using corvanex::sim::SimulatedAdapter;

namespace {

// The reason is stored for the thread first; the try keeps the function noexcept even if writing
// the line to stderr throws.
void reportFailure(const char* message) noexcept {
    corvanex::sim::setCallFailure(message);
    try {
        corvanex::sim::reportError(message);
    } catch (...) {
    }
}

// The previous call's reason is cleared first, so after a call that succeeds CorvaneSim_LastError
// has nothing left from earlier. A std::exception reports its own text, anything else a fixed one;
// either way the caller gets `failure`.
template <class Result, class Call> Result guarded(Result failure, Call&& call) noexcept {
    corvanex::sim::clearCallFailure();
    try {
        return call();
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("an unexpected failure in the simulated adapter.");
    }
    return failure;
}

// The adapter's bool as the C API's 1 or 0.
CorvaneBool result(bool ok) {
    return ok ? 1 : 0;
}

// Every export works on the one SimulatedAdapter instance.
SimulatedAdapter& adapter() {
    return SimulatedAdapter::instance();
}

// Shared by the eight EPP and MEM exports, which differ only in the cycle they name.
CorvaneBool parallelRead(uint32_t devIndex, ParallelCycle cycle, uint8_t* buffer,
                         uint32_t* length) {
    return guarded<CorvaneBool>(
        0, [&] { return result(adapter().parallelRead(devIndex, cycle, buffer, length)); });
}

CorvaneBool parallelWrite(uint32_t devIndex, ParallelCycle cycle, const uint8_t* buffer,
                          uint32_t* length) {
    return guarded<CorvaneBool>(
        0, [&] { return result(adapter().parallelWrite(devIndex, cycle, buffer, length)); });
}

} // namespace

extern "C" {

const char* CorvaneSim_LastError(void) {
    return corvanex::sim::callFailure();
}

// A failed open, or one that threw, returns CORVANE_INVALID_HANDLE.
CorvaneHandle Corvane_OpenDevice(uint32_t devIndex) {
    return guarded<CorvaneHandle>(CORVANE_INVALID_HANDLE, [&] { return adapter().open(devIndex); });
}

void Corvane_CloseDevice(uint32_t devIndex) {
    // The 0 only gives guarded a result type; a failure still records and reports its reason, but
    // the caller gets nothing back.
    guarded<int>(0, [&] {
        adapter().close(devIndex);
        return 0;
    });
}

// The device id is ignored: the routine is registered for the device index alone.
CorvaneBool Corvane_SetDeviceNotify(uint32_t devIndex, const char* /*deviceId*/,
                                    CorvaneNotifyRoutine routine) {
    return guarded<CorvaneBool>(0, [&] { return result(adapter().setNotify(devIndex, routine)); });
}

CorvaneBool Corvane_ReadI2C(uint32_t devIndex, uint8_t deviceAddress, uint8_t cellAddress,
                            uint8_t* outByte) {
    return guarded<CorvaneBool>(0, [&] {
        return result(adapter().readI2C(devIndex, deviceAddress, cellAddress, outByte));
    });
}

CorvaneBool Corvane_WriteI2C(uint32_t devIndex, uint8_t deviceAddress, uint8_t cellAddress,
                             uint8_t byte) {
    return guarded<CorvaneBool>(
        0, [&] { return result(adapter().writeI2C(devIndex, deviceAddress, cellAddress, byte)); });
}

CorvaneBool Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength, const uint8_t* writeBuffer,
                              uint32_t readLength, uint8_t* readBuffer) {
    return guarded<CorvaneBool>(0, [&] {
        return result(
            adapter().streamI2C(devIndex, writeLength, writeBuffer, readLength, readBuffer));
    });
}

// The chip type and range are passed to the adapter unchanged.
CorvaneBool Corvane_ReadEEPROM(uint32_t devIndex, uint32_t eepromType, uint32_t startAddress,
                               uint32_t length, uint8_t* buffer) {
    return guarded<CorvaneBool>(0, [&] {
        return result(adapter().readEeprom(devIndex, eepromType, startAddress, length, buffer));
    });
}

CorvaneBool Corvane_WriteEEPROM(uint32_t devIndex, uint32_t eepromType, uint32_t startAddress,
                                uint32_t length, const uint8_t* buffer) {
    return guarded<CorvaneBool>(0, [&] {
        return result(adapter().writeEeprom(devIndex, eepromType, startAddress, length, buffer));
    });
}

// Each EPP and MEM export picks its cycle; buffer and length go through as given.
CorvaneBool Corvane_EppReadData(uint32_t devIndex, uint8_t* buffer, uint32_t* length) {
    return parallelRead(devIndex, ParallelCycle::EppData, buffer, length);
}

CorvaneBool Corvane_EppWriteData(uint32_t devIndex, const uint8_t* buffer, uint32_t* length) {
    return parallelWrite(devIndex, ParallelCycle::EppData, buffer, length);
}

CorvaneBool Corvane_EppReadAddr(uint32_t devIndex, uint8_t* buffer, uint32_t* length) {
    return parallelRead(devIndex, ParallelCycle::EppAddress, buffer, length);
}

CorvaneBool Corvane_EppWriteAddr(uint32_t devIndex, const uint8_t* buffer, uint32_t* length) {
    return parallelWrite(devIndex, ParallelCycle::EppAddress, buffer, length);
}

CorvaneBool Corvane_MemReadAddr0(uint32_t devIndex, uint8_t* buffer, uint32_t* length) {
    return parallelRead(devIndex, ParallelCycle::MemAddress0, buffer, length);
}

CorvaneBool Corvane_MemWriteAddr0(uint32_t devIndex, const uint8_t* buffer, uint32_t* length) {
    return parallelWrite(devIndex, ParallelCycle::MemAddress0, buffer, length);
}

CorvaneBool Corvane_MemReadAddr1(uint32_t devIndex, uint8_t* buffer, uint32_t* length) {
    return parallelRead(devIndex, ParallelCycle::MemAddress1, buffer, length);
}

CorvaneBool Corvane_MemWriteAddr1(uint32_t devIndex, const uint8_t* buffer, uint32_t* length) {
    return parallelWrite(devIndex, ParallelCycle::MemAddress1, buffer, length);
}

} // extern "C"
