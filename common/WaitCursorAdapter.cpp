// SPDX-License-Identifier: MIT
// The wait cursor over every library call.
#include "WaitCursorAdapter.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <utility>

namespace {

// Guards alive on the user-interface thread; only that thread touches it.
int activeGuards = 0;

// True only once a QGuiApplication exists and the caller runs on its thread. Before the
// application is built, or on any other thread, a guard does nothing, so activeGuards is read and
// written from one thread alone.
bool onUserInterfaceThread() {
    return qGuiApp && QThread::currentThread() == qGuiApp->thread();
}

} // namespace

WaitCursor::WaitCursor() {
    if (!onUserInterfaceThread())
        return;
    // Marks that this guard took part in the count, so the destructor decrements only for guards
    // that incremented; a guard built off the thread keeps false and leaves both the count and the
    // cursor alone.
    counted_ = true;
    // Only the outermost guard pushes the override, because setOverrideCursor stacks. Example:
    // outer guard 0→1 sets the wait cursor; a nested call 1→2 sets nothing; it ends 2→1 and
    // restores nothing; the outer guard ends 1→0 and pops the one override it pushed.
    if (activeGuards++ == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    // Short-circuit order matters: an uncounted guard must not decrement, or it would pop an
    // override it never pushed.
    if (counted_ && --activeGuards == 0)
        QGuiApplication::restoreOverrideCursor();
}

// The target is stored as a callable and not resolved here, so each call reaches whatever adapter
// it names at that moment.
WaitCursorAdapter::WaitCursorAdapter(Target target) : target_(std::move(target)) {}

// Every override forwards through call, which holds a WaitCursor for the whole synchronous call
// and returns the target's result unchanged.
CorvaneHandle WaitCursorAdapter::Corvane_OpenDevice(uint32_t devIndex) {
    return call(&Adapter::Corvane_OpenDevice, devIndex);
}

void WaitCursorAdapter::Corvane_CloseDevice(uint32_t devIndex) {
    call(&Adapter::Corvane_CloseDevice, devIndex);
}

CorvaneBool WaitCursorAdapter::Corvane_SetDeviceNotify(uint32_t devIndex, const char* deviceId,
                                                       CorvaneNotifyRoutine routine) {
    return call(&Adapter::Corvane_SetDeviceNotify, devIndex, deviceId, routine);
}

CorvaneBool WaitCursorAdapter::Corvane_ReadI2C(uint32_t devIndex, uint8_t deviceAddress,
                                               uint8_t cellAddress, uint8_t* outByte) {
    return call(&Adapter::Corvane_ReadI2C, devIndex, deviceAddress, cellAddress, outByte);
}

CorvaneBool WaitCursorAdapter::Corvane_WriteI2C(uint32_t devIndex, uint8_t deviceAddress,
                                                uint8_t cellAddress, uint8_t byte) {
    return call(&Adapter::Corvane_WriteI2C, devIndex, deviceAddress, cellAddress, byte);
}

CorvaneBool WaitCursorAdapter::Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                                 const uint8_t* writeBuffer, uint32_t readLength,
                                                 uint8_t* readBuffer) {
    return call(&Adapter::Corvane_StreamI2C, devIndex, writeLength, writeBuffer, readLength,
                readBuffer);
}

CorvaneBool WaitCursorAdapter::Corvane_ReadEEPROM(uint32_t devIndex, uint32_t eepromType,
                                                  uint32_t startAddress, uint32_t length,
                                                  uint8_t* buffer) {
    return call(&Adapter::Corvane_ReadEEPROM, devIndex, eepromType, startAddress, length, buffer);
}

CorvaneBool WaitCursorAdapter::Corvane_WriteEEPROM(uint32_t devIndex, uint32_t eepromType,
                                                   uint32_t startAddress, uint32_t length,
                                                   const uint8_t* buffer) {
    return call(&Adapter::Corvane_WriteEEPROM, devIndex, eepromType, startAddress, length, buffer);
}

// The eight parallel-port operations share one shape.
#define WAIT_OVER_BLOCK_OPERATION(name, Buffer)                                                    \
    CorvaneBool WaitCursorAdapter::name(uint32_t devIndex, Buffer buffer, uint32_t* length) {      \
        return call(&Adapter::name, devIndex, buffer, length);                                     \
    }
// Each expansion defines one override that passes devIndex, the buffer and the length pointer
// straight through; the Buffer argument is uint8_t* for reads and const uint8_t* for writes,
// matching the Adapter signature it overrides.
WAIT_OVER_BLOCK_OPERATION(Corvane_EppReadData, uint8_t*)
WAIT_OVER_BLOCK_OPERATION(Corvane_EppWriteData, const uint8_t*)
WAIT_OVER_BLOCK_OPERATION(Corvane_EppReadAddr, uint8_t*)
WAIT_OVER_BLOCK_OPERATION(Corvane_EppWriteAddr, const uint8_t*)
WAIT_OVER_BLOCK_OPERATION(Corvane_MemReadAddr0, uint8_t*)
WAIT_OVER_BLOCK_OPERATION(Corvane_MemWriteAddr0, const uint8_t*)
WAIT_OVER_BLOCK_OPERATION(Corvane_MemReadAddr1, uint8_t*)
WAIT_OVER_BLOCK_OPERATION(Corvane_MemWriteAddr1, const uint8_t*)
#undef WAIT_OVER_BLOCK_OPERATION
