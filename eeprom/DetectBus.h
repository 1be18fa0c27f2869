// SPDX-License-Identifier: MIT
// The bus operations of the detection, counted on the wire, each failing with the cause.
// Internal to the engine.
#pragma once

#include "Adapter.h"
#include "Detect.h"
#include "Progress.h"

#include <cstdint>
#include <vector>

namespace parvex::eeprom::detail {

class DetectBus {
public:
    DetectBus(Adapter& adapter, uint32_t device, const Progress& progress)
        : adapter_(adapter), device_(device), progress_(progress) {}

    // Whether `device7` acknowledges its address; `attempts` > 1 waits out a write cycle.
    bool acknowledges(uint8_t device7, int attempts = 1);
    // Random reads with one cell address byte, and with two. Only whole address bytes
    // are sent: a chip of the other width sees no byte it would write.
    std::vector<uint8_t> read1(uint8_t device7, uint8_t cell, uint32_t length);
    std::vector<uint8_t> read2(uint8_t device7, uint16_t address, uint32_t length);
    // Writes of one byte in either framing, waiting for the write cycle.
    void write1(uint8_t device7, uint8_t cell, uint8_t value);
    void write2(uint8_t device7, uint16_t address, uint8_t value);

    // Throws EepromError(Cancelled) when asked to stop.
    void checkCancel();
    uint64_t bytes() const { return bytes_; }

private:
    [[noreturn]] void fail(uint8_t device7, const char* what);
    void awaitWriteCycle(uint8_t device7);

    Adapter& adapter_;
    uint32_t device_;
    const Progress& progress_;
    uint64_t bytes_ = 0;
};

// What two equal windows prove: nothing when they hold one value or a short pattern
// throughout, little when they hold few values.
enum class Evidence { None, Weak, Strong };
Evidence evidenceOf(const std::vector<uint8_t>& window);

// The reads of findAddressWidth on a bus of the caller's, so that the detection counts them:
// pairs of reads at `windows` cells `stride` apart from `cell`, until a pair differs or
// holds four values or more.
AddressWidth readAddressWidth(DetectBus& bus, uint8_t device7, uint8_t cell, int windows,
                              uint8_t stride);

} // namespace parvex::eeprom::detail
