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
    // are sent: a chip of the other width sees no byte it would write. A read that fails
    // is tried once more after a pause, as the work's reads are.
    std::vector<uint8_t> read1(uint8_t device7, uint8_t cell, uint32_t length);
    std::vector<uint8_t> read2(uint8_t device7, uint16_t address, uint32_t length);
    // Writes of one byte in either framing, waiting for the write cycle.
    void write1(uint8_t device7, uint8_t cell, uint8_t value);
    void write2(uint8_t device7, uint16_t address, uint8_t value);

    // Throws EepromError(Cancelled) when asked to stop, unless a probe byte is out.
    void checkCancel();
    // While a probe byte is on the chip (true), a cancel waits until it is restored
    // (false): a stop then must not leave the user's byte changed.
    void holdCancel(bool on) { cancelHeld_ = on; }
    uint64_t bytes() const { return bytes_; }

private:
    [[noreturn]] void fail(uint8_t device7, const char* what);
    std::vector<uint8_t> read(uint8_t device7, const uint8_t* out, uint32_t outLength,
                              uint32_t length);
    void awaitWriteCycle(uint8_t device7);

    Adapter& adapter_;
    uint32_t device_;
    const Progress& progress_;
    uint64_t bytes_ = 0;
    bool cancelHeld_ = false;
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

// What the bytes at addresses `boundary` apart show of a chip of `addressBytes` at 50H:
// Differs, a pair of places that differ, proves the chip larger than `boundary` (a chip
// that ends there reads the same at both); Seen, every place alike with bytes that show
// it, is evidence that its addresses wrap there, never proof (a larger chip may hold the
// same bytes in each part); Hidden, every place alike but one value or a short pattern.
enum class Wrap { Differs, Seen, Hidden };
Wrap compareAcross(DetectBus& bus, int addressBytes, uint32_t boundary);

} // namespace parvex::eeprom::detail
