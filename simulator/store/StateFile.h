// SPDX-License-Identifier: MIT
// The state file "state": the adapter's settings, plug state and events, fault
// injections and evaluation board; its text form apart from the folder, so that it can
// be tested and fuzzed on its own.
#pragma once

#include "EvalBoard.h"
#include "SafeFiles.h"
#include "SimError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace corvanex::sim {

inline constexpr uint32_t maxWriteCycleUs = 100000; // tWR: 100 ms at most
inline constexpr uint32_t maxDevices = 16;          // adapters 0 ... 15

struct AdapterState {
    bool plugged = true;
    // Plug changes so far. Attaching and removing alternate, so this count and `plugged`
    // are the whole ordered event log: event n left the adapter pluggedAfter(n).
    uint64_t plugEvents = 0;
    uint32_t i2cClockHz = 0; // 0: wire timing off
    uint32_t failTransfers = 0;
    bool failNextOpen = false;
    std::optional<uint32_t> shortCount;
    BoardState board;
    // Kept in lines after the board's, each left out while it has its default, so that a
    // file written before they existed reads the same.
    bool writeProtect = false;
    uint32_t writeCycleUs = 5000;      // tWR with wire timing on
    std::optional<uint8_t> nakAddress; // 7-bit
    uint32_t nakByte = 0;
    bool trace = false;
    // How many adapters there are; only adapter 0's state says, the others keep 1.
    uint32_t deviceCount = 1;
    // A change of the count, or a reset, begun and not finished yet (its process was
    // killed): whoever reads the state next finishes it first (StateFolder.cpp).
    std::optional<uint32_t> pendingDeviceCount;
    bool pendingReset = false;

    bool pluggedAfter(uint64_t event) const { return plugged != (((plugEvents - event) & 1) != 0); }
    bool operator==(const AdapterState&) const = default;
};

// Far more than the state file ever holds: a larger file is damaged, and is not read on.
inline constexpr size_t maxStateSize = 64 * 1024;

std::vector<uint8_t> formatState(const AdapterState& state);
// The state the bytes hold; throws SimError naming `path` when they are not a state file
// of this version, whole and verifying.
AdapterState parseState(const std::vector<uint8_t>& bytes, const std::filesystem::path& path);

// The folder's file "state", read and replaced whole.
class StateFile {
public:
    StateFile(const FileDescriptor& folder, const std::filesystem::path& dir)
        : folder_(folder), path_(dir / "state") {}

    // The file's bytes (at most maxStateSize + 1), nothing when it does not exist.
    std::optional<std::vector<uint8_t>> readBytes() const;
    // Whether they begin as only the simulator writes the file (any version).
    static bool writtenBySimulator(const std::optional<std::vector<uint8_t>>& bytes);
    // The state they hold; throws SimError for a missing, oversized or corrupt file.
    AdapterState parse(const std::optional<std::vector<uint8_t>>& bytes) const;
    void write(const AdapterState& state);

    const std::filesystem::path& path() const { return path_; }

private:
    const FileDescriptor& folder_;
    std::filesystem::path path_;
};

} // namespace corvanex::sim
