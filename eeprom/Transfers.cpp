// SPDX-License-Identifier: MIT
// The chunk loop shared by reads and writes.
#include "Transfers.h"

#include <algorithm>

namespace parvex::eeprom {

namespace {

// A stop is asked before each chunk and returns the bytes of the finished chunks. A failing chunk
// is retried once after the pause; a second failure returns Failed with that chunk, and done
// excludes it.
template <class Call>
TransferOutcome inChunks(const std::vector<Chunk>& chunks, const TransferHooks& hooks, Call call) {
    TransferOutcome outcome;
    for (const Chunk& chunk : chunks) {
        if (hooks.stopRequested && hooks.stopRequested()) {
            outcome.status = TransferOutcome::Status::Stopped;
            return outcome;
        }
        if (!call(chunk)) {
            // A chip still busy with its last write cycle, or a hiccup on the bus: once more
            // after a pause, then give up with the address.
            if (hooks.pauseBeforeRetry)
                hooks.pauseBeforeRetry();
            if (!call(chunk)) {
                outcome.status = TransferOutcome::Status::Failed;
                outcome.failed = chunk;
                return outcome;
            }
        }
        // done counts from the start of the range, so progress always receives a running total.
        outcome.done += chunk.length;
        if (hooks.progress)
            hooks.progress(outcome.done);
    }
    return outcome;
}

} // namespace

// Cuts fall at multiples of chunkSize counted from address 0, not from start. For example, start
// 100, length 600, chunk 256 gives {100,156}, {256,256}, {512,188}. Length 0 gives no chunks, and
// the 64-bit end keeps start plus length from wrapping.
std::vector<Chunk> planChunks(uint32_t start, uint32_t length, uint32_t chunkSize) {
    std::vector<Chunk> chunks;
    uint64_t address = start;
    const uint64_t end = uint64_t(start) + length;
    while (address < end) {
        const uint64_t next = std::min(end, (address / chunkSize + 1) * chunkSize);
        chunks.push_back({static_cast<uint32_t>(address), static_cast<uint32_t>(next - address)});
        address = next;
    }
    return chunks;
}

uint32_t readChunkSize(const ChipType& type) {
    // For capacity 32768 this gives 2048. For 1024 it gives 64, which is raised to 256. For 1 MiB
    // it gives 65536, which is capped at 16384.
    return std::clamp<uint32_t>(type.capacity / 16, 256, 16384);
}

uint32_t writeChunkSize(const ChipType& type) {
    // Because cuts fall at multiples of this size from 0, every chunk boundary is a page boundary.
    return type.pageSize * 16;
}

TransferOutcome readChunks(Adapter& adapter, uint32_t device, const ChipType& type, uint32_t start,
                           uint32_t length, uint8_t* out, const TransferHooks& hooks) {
    return inChunks(planChunks(start, length, readChunkSize(type)), hooks, [&](const Chunk& c) {
        // Nonzero from the library means success. `out` is indexed from start, so it must hold
        // `length` bytes.
        return adapter.Corvane_ReadEEPROM(device, type.libraryType, c.address, c.length,
                                          out + (c.address - start)) != 0;
    });
}

TransferOutcome writeChunks(Adapter& adapter, uint32_t device, const ChipType& type, uint32_t start,
                            uint32_t length, const uint8_t* data, const TransferHooks& hooks) {
    return inChunks(planChunks(start, length, writeChunkSize(type)), hooks, [&](const Chunk& c) {
        // `data` is indexed from start like `out`, so each chunk sends its own slice of the
        // caller's bytes.
        return adapter.Corvane_WriteEEPROM(device, type.libraryType, c.address, c.length,
                                           data + (c.address - start)) != 0;
    });
}

} // namespace parvex::eeprom
