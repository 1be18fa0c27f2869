// SPDX-License-Identifier: MIT
// The trace file's ring of fixed slots (TraceFile.cpp), on any file so that it can be
// tested and fuzzed, and the folder's trace file.
#pragma once

#include "SafeFiles.h"
#include "WireTrace.h"

#include <cstdint>
#include <filesystem>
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

// The folder's file "trace".
class TraceFile {
public:
    TraceFile(const FileDescriptor& folder, const std::filesystem::path& dir)
        : folder_(folder), path_(dir / "trace") {}

    // The ring; an empty one when there is none. A damaged trace throws.
    WireTrace read() const;
    // A new, empty ring in place of any.
    void start();
    // The transactions join the ring, each written into a slot of its own; a missing or
    // damaged ring starts again.
    void append(const std::vector<WireTransaction>& added);
    void remove();

private:
    const FileDescriptor& folder_;
    std::filesystem::path path_;
};

} // namespace corvanex::sim
