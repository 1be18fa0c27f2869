// SPDX-License-Identifier: MIT
// The trace file's ring of fixed slots (TraceFile.cpp), apart from the folder so that it
// can be tested and fuzzed on any file.
#pragma once

#include "WireTrace.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvanex::sim {

// A file holding an empty ring.
std::vector<uint8_t> emptyTraceRing();
// The ring in the file open as `fd`; nothing when it is damaged.
std::optional<WireTrace> readTraceRing(int fd);
// Adds the transactions to the ring in the file open for writing as `fd`, each in its own
// slot; false when the ring is damaged or cannot be written.
bool appendTraceRing(int fd, const std::vector<WireTransaction>& added);

} // namespace corvanex::sim
