// SPDX-License-Identifier: MIT
// The simulated adapters as one process sees them: a connection to each (open or not),
// the rules every transfer follows (an adapter that exists, open, still plugged in, fault
// injections) and the dispatch of each transfer to the I2C bus or the evaluation board. Errors of
// the state folder come out as SimError; the exported C operations catch them.
#pragma once

#include "CorvaneX.h"
#include "EvalBoard.h"
#include "StateStore.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace corvanex::sim {

class I2cBus;

class SimulatedAdapter {
public:
    static SimulatedAdapter& instance();

    CorvaneHandle open(uint32_t devIndex);
    void close(uint32_t devIndex);
    bool setNotify(uint32_t devIndex, CorvaneNotifyRoutine routine);

    bool readI2C(uint32_t devIndex, uint8_t device7, uint8_t cell, uint8_t* out);
    bool writeI2C(uint32_t devIndex, uint8_t device7, uint8_t cell, uint8_t value);
    bool streamI2C(uint32_t devIndex, uint32_t writeLength, const uint8_t* writeBuffer,
                   uint32_t readLength, uint8_t* readBuffer);
    bool readEeprom(uint32_t devIndex, uint32_t type, uint32_t start, uint32_t length,
                    uint8_t* buffer);
    bool writeEeprom(uint32_t devIndex, uint32_t type, uint32_t start, uint32_t length,
                     const uint8_t* buffer);

    // *length: the count asked for, then the count transferred (0 on failure).
    bool parallelRead(uint32_t devIndex, ParallelCycle cycle, uint8_t* buffer, uint32_t* length);
    bool parallelWrite(uint32_t devIndex, ParallelCycle cycle, const uint8_t* buffer,
                       uint32_t* length);

private:
    // The open made in this process: the folder it was made in and the plug event count
    // then. Any plug event since (a removal, even if followed by an attach) ends it.
    struct Connection {
        std::filesystem::path dir;
        uint64_t plugEvents = 0;
    };

    // The folder of adapter `devIndex` when it exists (the count of adapters includes it).
    static std::optional<std::filesystem::path> existingDevice(uint32_t devIndex);
    // The folder of a transfer on `devIndex`; nothing for another adapter than 0 that this
    // process has not opened, whose folder a failing call must not make.
    std::optional<std::filesystem::path> transferFolder(uint32_t devIndex) const;
    // Whether a transfer may take place; uses up a pending injected failure.
    bool admitTransfer(uint32_t devIndex, StateFolder& folder, const std::filesystem::path& dir,
                       AdapterState& state);
    template <class Body> bool i2cTransfer(uint32_t devIndex, Body&& body);
    bool parallel(uint32_t devIndex, ParallelCycle cycle, bool write, uint8_t* buffer,
                  uint32_t* length);

    std::mutex mutex_;
    std::map<uint32_t, Connection> connections_;
    // Each adapter's chip image as last read, kept while the file does not change.
    std::map<uint32_t, ChipImage> chips_;
};

} // namespace corvanex::sim
