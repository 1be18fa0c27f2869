// SPDX-License-Identifier: MIT
// Whole-chip work in chunks, the layer under Eeprom: reads and page-aligned writes
// through the library's EEPROM operations (which poll for the chip's acknowledge after
// every page), with progress after every chunk, a stop between chunks and one retry of a
// chunk that failed.
#pragma once

#include "Adapter.h"
#include "ChipTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace parvex::eeprom {

struct Chunk {
    uint32_t address = 0;
    uint32_t length = 0;
    bool operator==(const Chunk&) const = default;
};

// [start, start + length) cut at every multiple of `chunkSize`.
std::vector<Chunk> planChunks(uint32_t start, uint32_t length, uint32_t chunkSize);

// A read chunk is a sixteenth of the chip, between 256 bytes and 16 KiB: the progress moves
// in even steps, a cancel is heard within 0.4 s at 400 kHz (1.5 s at 100 kHz), and the few
// bytes of addressing and the library's own work per call stay far below the wire time.
uint32_t readChunkSize(const ChipType& type);
// Sixteen pages: chunk ends fall on page ends, so no page is written in two calls.
uint32_t writeChunkSize(const ChipType& type);

struct TransferHooks {
    std::function<void(uint64_t done)> progress; // after each chunk; may be empty
    std::function<bool()> stopRequested;         // checked before each chunk; may be empty
    std::function<void()> pauseBeforeRetry;      // e.g. a write cycle's wait; may be empty
};

struct TransferOutcome {
    enum class Status { Done, Failed, Stopped };
    Status status = Status::Done;
    uint64_t done = 0; // bytes transferred before the end, from the start
    Chunk failed;      // the chunk that failed twice
};

// Reads [start, start + length) of the chip into `out`, on adapter `device`.
TransferOutcome readChunks(Adapter& adapter, uint32_t device, const ChipType& type, uint32_t start,
                           uint32_t length, uint8_t* out, const TransferHooks& hooks = {});
// Writes `data` to [start, start + length).
TransferOutcome writeChunks(Adapter& adapter, uint32_t device, const ChipType& type, uint32_t start,
                            uint32_t length, const uint8_t* data, const TransferHooks& hooks = {});

} // namespace parvex::eeprom
