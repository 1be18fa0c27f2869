// SPDX-License-Identifier: MIT
// Test support: passing calls on and recording them.
#include "RecordingAdapter.h"

#include <algorithm>

namespace {
// A null pointer gives an empty vector instead of being read, so a call without a buffer records
// no bytes. count is taken as the buffer's size.
std::vector<uint8_t> bytes(const uint8_t* data, size_t count) {
    return data ? std::vector<uint8_t>(data, data + count) : std::vector<uint8_t>();
}
} // namespace

std::vector<AdapterCall> RecordingAdapter::calls() const {
    // Returns a copy made under the lock, so a test can inspect it while other threads keep
    // recording.
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingAdapter::operations() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    // Names only, in the order the calls were recorded.
    for (const auto& c : calls_)
        names.push_back(c.operation);
    return names;
}

void RecordingAdapter::clear() {
    std::lock_guard lock(mutex_);
    // Only the log is emptied; a pending reportNextCount value and the observer stay in place.
    calls_.clear();
}

void RecordingAdapter::reportNextCount(uint32_t count) {
    std::lock_guard lock(mutex_);
    // Sets a one-shot value for the next block transfer that has a length pointer. For example,
    // reportNextCount(3) followed by EppReadData asking for 8: the caller sees 3, the record keeps
    // 8 as asked, and 3 read bytes are logged.
    nextCount_ = count;
}

void RecordingAdapter::setObserver(std::function<void(const AdapterCall&)> observer) {
    std::lock_guard lock(mutex_);
    // Applies to calls recorded from now on; an empty function turns observing off.
    observer_ = std::move(observer);
}

void RecordingAdapter::record(AdapterCall call) {
    std::function<void(const AdapterCall&)> observer;
    {
        std::lock_guard lock(mutex_);
        // The call is logged before the observer runs, so an observer that reads calls() finds it.
        // Copying observer_ under the lock keeps a concurrent setObserver from replacing the
        // function while it runs.
        calls_.push_back(call);
        observer = observer_;
    }
    // Outside the lock: the observer may make calls of its own.
    if (observer)
        observer(call);
}

CorvaneHandle RecordingAdapter::Corvane_OpenDevice(uint32_t devIndex) {
    // The inner call runs first so its result can be recorded; the handle goes in the result slot.
    const auto handle = inner_.Corvane_OpenDevice(devIndex);
    record({"Corvane_OpenDevice", devIndex, {}, {}, {}, handle, {}});
    return handle;
}

void RecordingAdapter::Corvane_CloseDevice(uint32_t devIndex) {
    inner_.Corvane_CloseDevice(devIndex);
    // Close has no result, so 0 is recorded in its place.
    record({"Corvane_CloseDevice", devIndex, {}, {}, {}, 0, {}});
}

CorvaneBool RecordingAdapter::Corvane_SetDeviceNotify(uint32_t devIndex, const char* deviceId,
                                                      CorvaneNotifyRoutine routine) {
    const auto ok = inner_.Corvane_SetDeviceNotify(devIndex, deviceId, routine);
    // Only whether a routine was given is recorded, as 1 or 0, not the pointer.
    record({"Corvane_SetDeviceNotify", devIndex, {routine ? 1 : 0}, {}, {}, ok, {}});
    return ok;
}

CorvaneBool RecordingAdapter::Corvane_ReadI2C(uint32_t devIndex, uint8_t deviceAddress,
                                              uint8_t cellAddress, uint8_t* outByte) {
    const auto ok = inner_.Corvane_ReadI2C(devIndex, deviceAddress, cellAddress, outByte);
    // The byte is logged only on success, since outByte need not have been written when the call
    // fails.
    record({"Corvane_ReadI2C",
            devIndex,
            {deviceAddress, cellAddress},
            {},
            ok ? bytes(outByte, 1) : std::vector<uint8_t>(),
            ok,
            {}});
    return ok;
}

CorvaneBool RecordingAdapter::Corvane_WriteI2C(uint32_t devIndex, uint8_t deviceAddress,
                                               uint8_t cellAddress, uint8_t byte) {
    const auto ok = inner_.Corvane_WriteI2C(devIndex, deviceAddress, cellAddress, byte);
    record({"Corvane_WriteI2C", devIndex, {deviceAddress, cellAddress}, {byte}, {}, ok, {}});
    return ok;
}

CorvaneBool RecordingAdapter::Corvane_StreamI2C(uint32_t devIndex, uint32_t writeLength,
                                                const uint8_t* writeBuffer, uint32_t readLength,
                                                uint8_t* readBuffer) {
    // The bytes to write are copied from the caller's buffer, while the readLength read bytes are
    // logged only when the call succeeds.
    auto written = bytes(writeBuffer, writeLength);
    const auto ok =
        inner_.Corvane_StreamI2C(devIndex, writeLength, writeBuffer, readLength, readBuffer);
    record({"Corvane_StreamI2C",
            devIndex,
            {writeLength, readLength},
            std::move(written),
            ok ? bytes(readBuffer, readLength) : std::vector<uint8_t>(),
            ok,
            {}});
    return ok;
}

CorvaneBool RecordingAdapter::Corvane_ReadEEPROM(uint32_t devIndex, uint32_t eepromType,
                                                 uint32_t startAddress, uint32_t length,
                                                 uint8_t* buffer) {
    const auto ok = inner_.Corvane_ReadEEPROM(devIndex, eepromType, startAddress, length, buffer);
    // The arguments are recorded as type, start address and length; length bytes of the buffer are
    // logged only on success.
    record({"Corvane_ReadEEPROM",
            devIndex,
            {eepromType, startAddress, length},
            {},
            ok ? bytes(buffer, length) : std::vector<uint8_t>(),
            ok,
            {}});
    return ok;
}

CorvaneBool RecordingAdapter::Corvane_WriteEEPROM(uint32_t devIndex, uint32_t eepromType,
                                                  uint32_t startAddress, uint32_t length,
                                                  const uint8_t* buffer) {
    auto written = bytes(buffer, length);
    const auto ok = inner_.Corvane_WriteEEPROM(devIndex, eepromType, startAddress, length, buffer);
    record({"Corvane_WriteEEPROM",
            devIndex,
            {eepromType, startAddress, length},
            std::move(written),
            {},
            ok,
            {}});
    return ok;
}

template <typename Op>
CorvaneBool RecordingAdapter::block(const char* name, uint32_t devIndex, const uint8_t* writeBuffer,
                                    uint8_t* readBuffer, uint32_t* length, Op op) {
    // Taken before op runs, because the inner call overwrites *length with the count transferred.
    // A null length counts as 0 asked, so no bytes are copied.
    const uint32_t asked = length ? *length : 0;
    auto written = bytes(writeBuffer, asked);
    const auto ok = op();
    {
        std::lock_guard lock(mutex_);
        // Applied after the inner call, so it replaces whatever the inner adapter reported.
        // Without a length pointer the value stays pending for a later call.
        if (nextCount_ && length) {
            *length = *nextCount_;
            nextCount_.reset();
        }
    }
    const uint32_t count = length ? *length : 0;
    // The logged read bytes are cut to min(count, asked), so a count larger than the request never
    // copies past it. For example, asked 8 with count 12 logs 8 bytes. The final field keeps the
    // count the caller saw.
    record({name,
            devIndex,
            {asked},
            std::move(written),
            ok && readBuffer ? bytes(readBuffer, std::min(count, asked)) : std::vector<uint8_t>(),
            ok,
            count});
    return ok;
}

// Reads pass no write buffer, so nothing is logged as written. The lambda captures by reference
// and runs inside block.
#define RECORD_BLOCK_READ(name)                                                                    \
    CorvaneBool RecordingAdapter::name(uint32_t devIndex, uint8_t* buffer, uint32_t* length) {     \
        return block(#name, devIndex, nullptr, buffer, length,                                     \
                     [&] { return inner_.name(devIndex, buffer, length); });                       \
    }
// Writes pass no read buffer, so their read bytes are always empty.
#define RECORD_BLOCK_WRITE(name)                                                                   \
    CorvaneBool RecordingAdapter::name(uint32_t devIndex, const uint8_t* buffer,                   \
                                       uint32_t* length) {                                         \
        return block(#name, devIndex, buffer, nullptr, length,                                     \
                     [&] { return inner_.name(devIndex, buffer, length); });                       \
    }
// The eight block operations, alternating a read and a write variant.
RECORD_BLOCK_READ(Corvane_EppReadData)
RECORD_BLOCK_WRITE(Corvane_EppWriteData)
RECORD_BLOCK_READ(Corvane_EppReadAddr)
RECORD_BLOCK_WRITE(Corvane_EppWriteAddr)
RECORD_BLOCK_READ(Corvane_MemReadAddr0)
RECORD_BLOCK_WRITE(Corvane_MemWriteAddr0)
RECORD_BLOCK_READ(Corvane_MemReadAddr1)
RECORD_BLOCK_WRITE(Corvane_MemWriteAddr1)
#undef RECORD_BLOCK_READ
#undef RECORD_BLOCK_WRITE
