// SPDX-License-Identifier: MIT
// How a reader brings the chip image up to date from its journal: the records that
// follow the file's sequence, each replayed only onto the image it was made for, and
// after a power loss every record the ring still holds; whatever is left after the last
// record replayed is cut from the ring.
#pragma once

#include "ChipJournal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace corvanex::sim {

// Where the image stands: the chip file's header, or the last record replayed.
struct ImagePoint {
    uint64_t sequence = 0;
    uint32_t crc = 0; // the chip file's checksum at that sequence
};

struct Replay {
    ImagePoint reached;
    std::vector<JournalRecord> applied; // in order, still to be written in place
};

// Applies to `bytes` the records of image `imageId` that follow `from`. `checksumAt`
// gives the file's checksum for the bytes as they are now under a sequence. Nothing
// when the bytes do not verify at the end: the image is damaged.
std::optional<Replay> replayJournal(ChipJournal& journal, uint64_t imageId, ImagePoint from,
                                    std::vector<uint8_t>& bytes,
                                    const std::function<uint32_t(uint64_t)>& checksumAt);

} // namespace corvanex::sim
