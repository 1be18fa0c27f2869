// SPDX-License-Identifier: MIT
// The rules of the simulated adapter's operations.
//
// Every transfer, in this order: a device index this process has not opened (but 0) or
// a bad argument (a null buffer with a length) fails with nothing done; the state folder is locked
// and read; a transfer without an open connection in this process, or after the adapter was pulled
// out since the open, fails; a pending "fail the next N transfers" takes one and fails;
// then the transfer runs, the changed files are committed, the lock is released, and
// only then, with wire timing on, the call sleeps for as long as the wire would take.
// Wire timing covers the I2C bus; the parallel port's cycles take no time.
//
// The chip on the bus is built afresh for each call from its image and its volatile
// state (address counter, the end of a write cycle still running), which goes back to
// the folder after the call; the aimed faults and write protect come from the state;
// with tracing on, what went over the wire joins the ring in the folder.
#include "SimulatedAdapter.h"

#include "ChipTypes.h"
#include "EepromChip.h"
#include "I2cBus.h"
#include "I2cMaster.h"
#include "NotifyThread.h"
#include "SimControl.h"
#include "StateStore.h"
#include "WireTrace.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <thread>
#include <utility>

namespace corvanex::sim {

namespace {
// Any value but -1 means open. There is one connection per adapter and process, and the
// other operations take the device index, so the handle only says which adapter.
CorvaneHandle openHandle(uint32_t devIndex) {
    return static_cast<CorvaneHandle>(devIndex) + 1;
}
} // namespace

SimulatedAdapter& SimulatedAdapter::instance() {
    // Never destroyed: the notify thread's routine may still call in during exit.
    static auto* adapter = new SimulatedAdapter;
    return *adapter;
}

// Adapter 0 always exists; another one while adapter 0's state counts it. A state folder
// not made yet counts one adapter, and is not made for asking.
std::optional<std::filesystem::path> SimulatedAdapter::existingDevice(uint32_t devIndex) {
    const auto root = SimControl::defaultStateDir();
    if (devIndex == 0)
        return root;
    if (devIndex >= maxDevices)
        return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(root, ec)))
        return std::nullopt;
    StateFolder folder(root);
    if (devIndex >= folder.readState().deviceCount)
        return std::nullopt;
    return deviceFolder(root, devIndex);
}

std::optional<std::filesystem::path> SimulatedAdapter::transferFolder(uint32_t devIndex) const {
    if (devIndex != 0 && !connections_.contains(devIndex))
        return std::nullopt;
    return deviceFolder(SimControl::defaultStateDir(), devIndex);
}

CorvaneHandle SimulatedAdapter::open(uint32_t devIndex) {
    std::lock_guard guard(mutex_);
    const auto dir = existingDevice(devIndex);
    if (!dir)
        return CORVANE_INVALID_HANDLE;
    StateFolder folder(*dir);
    AdapterState state = folder.readState();
    // A missing or corrupt chip image fails the open, not a later read.
    folder.readChip(chips_[devIndex]);
    if (!state.plugged)
        return CORVANE_INVALID_HANDLE;
    if (state.failNextOpen) {
        state.failNextOpen = false;
        folder.writeState(state);
        return CORVANE_INVALID_HANDLE;
    }
    connections_[devIndex] = Connection{*dir, state.plugEvents};
    return openHandle(devIndex);
}

void SimulatedAdapter::close(uint32_t devIndex) {
    std::lock_guard guard(mutex_);
    connections_.erase(devIndex);
}

bool SimulatedAdapter::setNotify(uint32_t devIndex, CorvaneNotifyRoutine routine) {
    if (!routine) {
        // Stopped whatever the count says now: the adapter may have been taken away
        // since the routine was registered.
        Notifier::instance().stop(devIndex);
        return devIndex == 0 || existingDevice(devIndex).has_value();
    }
    const auto dir = existingDevice(devIndex);
    if (!dir)
        return false;
    AdapterState state;
    {
        StateFolder folder(*dir);
        state = folder.readState();
    }
    Notifier::instance().start(devIndex, *dir, state.plugEvents, state.plugged, routine);
    return true;
}

// Only this process's connection to the adapter as it is still plugged in carries a
// transfer; an injected failure is used up by the transfer it fails.
bool SimulatedAdapter::admitTransfer(uint32_t devIndex, StateFolder& folder,
                                     const std::filesystem::path& dir, AdapterState& state) {
    const auto connection = connections_.find(devIndex);
    if (connection == connections_.end() || connection->second.dir != dir || !state.plugged ||
        state.plugEvents != connection->second.plugEvents)
        return false;
    if (state.failTransfers > 0) {
        --state.failTransfers;
        folder.writeState(state);
        return false;
    }
    return true;
}

namespace {

int64_t clockNs(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A write cycle still running from an earlier call, in this call's bus time. A time
// further off than any cycle can last was left by another boot of the machine.
std::chrono::nanoseconds busyAtStart(const std::optional<VolatileChipState>& kept,
                                     int64_t monotonicNs) {
    if (!kept || kept->busyUntilNs <= monotonicNs ||
        kept->busyUntilNs - monotonicNs > int64_t(maxWriteCycleUs) * 1000)
        return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{kept->busyUntilNs - monotonicNs};
}

WireBus wireBus(ParallelCycle cycle) {
    switch (cycle) {
    case ParallelCycle::EppData:
        return WireBus::EppData;
    case ParallelCycle::EppAddress:
        return WireBus::EppAddress;
    case ParallelCycle::MemAddress0:
        return WireBus::MemAddress0;
    case ParallelCycle::MemAddress1:
        break;
    }
    return WireBus::MemAddress1;
}

// The wire trace's new transactions join the ring in the folder, each in a slot of its
// own. A ring that cannot be written (a read-only folder, a full disk) is not worth a
// failed call: the trace is for looking at.
void keepTrace(StateFolder& folder, WireRecorder& recorder) {
    try {
        folder.appendTrace(recorder.take());
    } catch (const SimError&) {
    }
}

} // namespace

template <class Body> bool SimulatedAdapter::i2cTransfer(uint32_t devIndex, Body&& body) {
    std::chrono::nanoseconds wireTime{0};
    bool ok = false;
    {
        std::lock_guard guard(mutex_);
        const auto dir = transferFolder(devIndex);
        if (!dir)
            return false;
        StateFolder folder(*dir);
        AdapterState state = folder.readState();
        if (!admitTransfer(devIndex, folder, *dir, state))
            return false;
        ChipImage& image = chips_[devIndex];
        folder.readChip(image);
        const int64_t monotonicStart = clockNs(CLOCK_MONOTONIC);
        // The chip as it was left: its counter and its write cycle, unless it lost power
        // (a removal) or another chip was fitted since.
        std::optional<VolatileChipState> kept = folder.readVolatile();
        if (kept && (kept->plugEvents != state.plugEvents || kept->chipType != image.type))
            kept.reset();
        // The bytes stand for the file again only once they are back unchanged.
        std::optional<ChipSource> source = std::exchange(image.source, std::nullopt);
        EepromChip chip(image.type, std::move(image.bytes));
        const uint32_t clockHz = state.i2cClockHz;
        const std::chrono::nanoseconds writeCycle =
            clockHz ? std::chrono::microseconds(state.writeCycleUs) : std::chrono::nanoseconds{0};
        if (kept)
            chip.setAddressCounter(kept->addressCounter);
        chip.setWriteCycleTime(writeCycle);
        if (clockHz)
            chip.setBusyUntil(busyAtStart(kept, monotonicStart));
        chip.setWriteProtect(state.writeProtect);
        I2cBus bus(clockHz);
        bus.attach(chip);
        BusFaults faults{state.nakAddress, state.nakByte};
        bus.setFaults(&faults);
        std::optional<WireRecorder> recorder;
        if (state.trace) {
            recorder.emplace(clockNs(CLOCK_REALTIME), clockHz);
            bus.setRecorder(&*recorder);
        }
        // A host waits for a write cycle twice as long as it should last, at least 1 ms.
        ok = body(bus,
                  std::max<std::chrono::nanoseconds>(2 * writeCycle, std::chrono::milliseconds(1)));
        image.bytes = chip.takeMemory();
        if (faults.nakByte != state.nakByte) {
            state.nakByte = faults.nakByte;
            folder.writeState(state);
        }
        // Committed once per call, also after a failure: pages written before a NAK stay
        // written, as on a real bus. The bytes written stand for the file until it changes.
        // The bus time of a call that wrote starts over at the commit, so its write cycle
        // runs from the moment the data is safe, whatever the commit cost.
        int64_t busOrigin = monotonicStart;
        int64_t committed = kept ? kept->committedNs : 0;
        if (chip.modified()) {
            image.changed = chip.writtenSpan();
            image.source = folder.writeChip(image);
            busOrigin = committed = clockNs(CLOCK_MONOTONIC);
        } else {
            image.source = std::move(source);
        }
        const auto busy = chip.busyUntil();
        // A counter that cannot be saved (a read-only folder, a full disk) is lost, as on
        // a power loss; the transfer itself succeeded.
        folder.writeVolatile({state.plugEvents, image.type, chip.addressCounter(),
                              busy.count() > 0 ? busOrigin + busy.count() : 0, committed});
        if (recorder)
            keepTrace(folder, *recorder);
        wireTime = bus.elapsed();
    }
    if (wireTime.count() > 0)
        std::this_thread::sleep_for(wireTime);
    return ok;
}

bool SimulatedAdapter::readI2C(uint32_t devIndex, uint8_t device7, uint8_t cell, uint8_t* out) {
    if (!out)
        return false;
    return i2cTransfer(devIndex, [&](I2cBus& bus, std::chrono::nanoseconds) {
        return i2c::readByte(bus, device7, cell, *out);
    });
}

bool SimulatedAdapter::writeI2C(uint32_t devIndex, uint8_t device7, uint8_t cell, uint8_t value) {
    return i2cTransfer(devIndex, [&](I2cBus& bus, std::chrono::nanoseconds pollLimit) {
        return i2c::writeByte(bus, device7, cell, value, pollLimit);
    });
}

bool SimulatedAdapter::streamI2C(uint32_t devIndex, uint32_t writeLength,
                                 const uint8_t* writeBuffer, uint32_t readLength,
                                 uint8_t* readBuffer) {
    if ((writeLength > 0 && !writeBuffer) || (readLength > 0 && !readBuffer))
        return false;
    return i2cTransfer(devIndex, [&](I2cBus& bus, std::chrono::nanoseconds) {
        return i2c::stream(bus, writeLength, writeBuffer, readLength, readBuffer);
    });
}

bool SimulatedAdapter::readEeprom(uint32_t devIndex, uint32_t type, uint32_t start, uint32_t length,
                                  uint8_t* buffer) {
    if (!isChipType(type) || (length > 0 && !buffer))
        return false;
    return i2cTransfer(devIndex, [&](I2cBus& bus, std::chrono::nanoseconds) {
        return i2c::readEeprom(bus, chipType(static_cast<int>(type)), start, length, buffer);
    });
}

bool SimulatedAdapter::writeEeprom(uint32_t devIndex, uint32_t type, uint32_t start,
                                   uint32_t length, const uint8_t* buffer) {
    if (!isChipType(type) || (length > 0 && !buffer))
        return false;
    return i2cTransfer(devIndex, [&](I2cBus& bus, std::chrono::nanoseconds pollLimit) {
        return i2c::writeEeprom(bus, chipType(static_cast<int>(type)), start, length, buffer,
                                pollLimit);
    });
}

bool SimulatedAdapter::parallel(uint32_t devIndex, ParallelCycle cycle, bool write, uint8_t* buffer,
                                uint32_t* length) {
    if (!length)
        return false;
    const uint32_t asked = *length;
    *length = 0; // nothing transferred, unless the transfer below takes place
    if (asked > 0 && !buffer)
        return false;
    std::lock_guard guard(mutex_);
    const auto dir = transferFolder(devIndex);
    if (!dir)
        return false;
    StateFolder folder(*dir);
    const AdapterState before = folder.readState();
    AdapterState state = before;
    // A damaged chip image fails every call, as it fails the open.
    folder.readChip(chips_[devIndex]);
    if (!admitTransfer(devIndex, folder, *dir, state))
        return false;
    uint32_t count = asked;
    if (state.shortCount) {
        count = std::min(count, *state.shortCount);
        state.shortCount.reset();
    }
    if (write)
        writeCycles(state.board, cycle, buffer, count);
    else
        readCycles(state.board, cycle, buffer, count);
    if (state != before)
        folder.writeState(state);
    if (state.trace) {
        WireRecorder recorder(clockNs(CLOCK_REALTIME), 0);
        recorder.parallel(wireBus(cycle), write, buffer, count);
        keepTrace(folder, recorder);
    }
    *length = count;
    return true;
}

bool SimulatedAdapter::parallelRead(uint32_t devIndex, ParallelCycle cycle, uint8_t* buffer,
                                    uint32_t* length) {
    return parallel(devIndex, cycle, false, buffer, length);
}

bool SimulatedAdapter::parallelWrite(uint32_t devIndex, ParallelCycle cycle, const uint8_t* buffer,
                                     uint32_t* length) {
    // writeCycles only reads the buffer.
    return parallel(devIndex, cycle, true, const_cast<uint8_t*>(buffer), length);
}

} // namespace corvanex::sim
