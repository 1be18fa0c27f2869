// SPDX-License-Identifier: MIT
// The chip's volatile state "chip.volatile": what the chip holds only while it has power,
// one small record rewritten in place at every I2C transfer (VolatileFile.cpp).
#pragma once

#include "SafeFiles.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvanex::sim {

// The chip's address counter and the end of its write cycle. It stands for the chip
// fitted at the plug event count it names; after a removal, or with another chip, the
// chip starts afresh.
struct VolatileChipState {
    uint64_t plugEvents = 0;
    int chipType = 0;
    uint32_t addressCounter = 0;
    int64_t busyUntilNs = 0; // CLOCK_MONOTONIC; 0: not busy
    // When the chip's last write was committed to its file (CLOCK_MONOTONIC; 0: none
    // yet). Its write cycle runs from there, so that the time the commit took does not
    // shorten the cycle another process sees.
    int64_t committedNs = 0;
    bool operator==(const VolatileChipState&) const = default;
};

// Rewritten in place, without a rename or an fsync: it is as cheap as the chip's RAM, and
// a damaged or missing one reads as a chip just powered up (nothing). One that cannot be
// written (a read-only folder, a full disk) is removed where it can be and false
// returned: the state is lost, as on a power loss, and the transfer does not fail for it.
// The file is opened once for the read and the write of a transfer, and a record the
// same as the one read is not written again.
class VolatileFile {
public:
    explicit VolatileFile(const FileDescriptor& folder) : folder_(folder) {}

    std::optional<VolatileChipState> read();
    bool write(const VolatileChipState& state);
    void forget();

private:
    const FileDescriptor& folder_;
    FileDescriptor fd_;
    std::vector<uint8_t> lastBytes_; // the record as read or last written
};

} // namespace corvanex::sim
