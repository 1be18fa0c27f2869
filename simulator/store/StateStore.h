// SPDX-License-Identifier: MIT
// The state folder that every process using the simulated adapter shares: the adapter's
// settings, plug state and plug events, fault injections and evaluation board in the
// text file "state", the fitted chip's type and contents in the binary file "chip.bin".
// Each file carries a CRC-32 (zlib's) of the rest. The state is replaced whole (temp
// file, fsync, rename), the chip's changed bytes go through a write-ahead journal
// (ChipFile.cpp), all under an flock on the folder itself, so a process killed at any
// moment leaves either the old or the new contents. Only a transfer struck by an aimed
// fault writes both, the state (the fault used up) before the chip, so that a kill
// between them loses the bytes written, never lets the fault strike twice. The chip's
// volatile state and the wire trace live beside them in files of their own. The folder
// must be the caller's own and closed to other users; its files are opened without
// following links and only when regular (SafeFiles.h).
//
// Several adapters: the folder is adapter 0's, and adapter k (k >= 1) keeps the same files
// in a folder of its own inside it, "device<k>" (deviceFolder()), with its own lock.
// Adapter 0's state counts the adapters; a process that needs both locks takes adapter
// 0's first.
#pragma once

#include "EvalBoard.h"
#include "SafeFiles.h"
#include "SimError.h"
#include "WireTrace.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace corvanex::sim {

inline constexpr uint32_t maxWriteCycleUs = 100000; // tWR: 100 ms at most
inline constexpr uint32_t maxDevices = 16;          // adapters 0 ... 15

// The state folder of adapter `device` below the folder `root`, adapter 0's.
std::filesystem::path deviceFolder(const std::filesystem::path& root, uint32_t device);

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

    bool pluggedAfter(uint64_t event) const { return plugged != (((plugEvents - event) & 1) != 0); }
    bool operator==(const AdapterState&) const = default;
};

// The chip image file as it was when an image was read from it.
struct ChipSource {
    std::filesystem::path path;
    uint64_t device = 0;
    uint64_t inode = 0; // new when the file is replaced whole
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    uint32_t storedCrc = 0;
    // From the file's header: new with every file written whole, and one more with every
    // write in place (0 in a file of the earlier format, which has neither).
    uint64_t imageId = 0;
    uint64_t sequence = 0;
    bool operator==(const ChipSource&) const = default;
};

// The chip file as this folder's last read or write left it, every journal record
// applied, for the writes that follow under the same lock (ChipFile.cpp).
struct ChipOnDisk {
    uint64_t inode = 0;
    uint64_t imageId = 0;
    uint64_t sequence = 0;
    uint32_t crc = 0;
    int type = 0;
};

struct ChipImage {
    int type = 1;
    std::vector<uint8_t> bytes; // the type's capacity
    // Set by readChip(ChipImage&) when the bytes may stand for the file until it changes;
    // whoever changes the bytes without writing them clears it.
    std::optional<ChipSource> source;
    // Set by whoever knows which bytes it changed since readChip: those in [first, end)
    // may differ from the file, no other. Nothing: any may.
    std::optional<std::pair<uint32_t, uint32_t>> changed;
};

ChipImage erasedChip(int type);

// What the chip holds only while it has power: its address counter and the end of its
// write cycle. It stands for the chip fitted at the plug event count it names; after a
// removal, or with another chip, the chip starts afresh.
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

// The folder's name without the slashes that may end it ("dir/", as tab completion
// gives it, is "dir"): the staging folder of its first use must be made beside it, not
// in it.
std::filesystem::path folderName(const std::filesystem::path& dir);

// The state folder, locked for as long as the object lives. Opening it creates the folder
// with the default state (plugged in, an erased 24C02) when it is missing or holds
// neither file; a new folder appears whole or not at all. One file without the other,
// an unreadable or a corrupt file throws SimError, never starts over: only reset() does.
// A lock held by another process for longer than `lockWait` throws, naming that process.
class StateFolder {
public:
    static constexpr std::chrono::milliseconds defaultLockWait{5000};

    explicit StateFolder(const std::filesystem::path& dir,
                         std::chrono::milliseconds lockWait = defaultLockWait);
    ~StateFolder() = default;
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    AdapterState readState() const;
    void writeState(const AdapterState& state) const;
    ChipImage readChip() const;
    // The same into `chip`, which every I2C transfer needs whole: left as it is when
    // chip.source shows the file unchanged since, else read again into the same buffer.
    void readChip(ChipImage& chip) const;
    // Makes the file hold `chip`: the bytes that changed since this folder's readChip
    // through the journal (one fdatasync), anything else by replacing the file whole.
    // What the chip's bytes now stand for, to keep as chip.source.
    std::optional<ChipSource> writeChip(const ChipImage& chip) const;

    // The volatile chip state is rewritten in place at every I2C transfer, without a
    // rename or an fsync: it is as cheap as the chip's RAM, and a damaged or missing one
    // reads as a chip just powered up (nothing). One that cannot be written (a read-only
    // folder, a full disk) is removed where it can be and false returned: the state is
    // lost, as on a power loss, and the transfer does not fail for it.
    std::optional<VolatileChipState> readVolatile() const;
    bool writeVolatile(const VolatileChipState& state) const;
    void forgetVolatile() const;

    // The wire trace's ring; an empty one when there is none. A damaged trace throws.
    WireTrace readTrace() const;
    // A new, empty ring in place of any.
    void startTrace() const;
    // The transactions join the ring, each written into a slot of its own; a missing or
    // damaged ring starts again.
    void appendTrace(const std::vector<WireTransaction>& added) const;

    // The default state and an erased 24C02; the plug event count goes on from
    // the old state when it can be read, so running programs see the adapter's return.
    // Refused in a folder that is not recognisably the simulator's (recognisablyOurs()).
    void reset();

    // True when the folder holds neither "state" nor "chip.bin", or one of them begins as
    // only the simulator writes it (any version); false for a folder named by mistake
    // that holds the user's own files of those names.
    bool recognisablyOurs() const;

    // Any other file of the folder, with the same care: read whole (at most maxSize + 1
    // bytes, nothing when it does not exist) and replaced whole.
    std::optional<std::vector<uint8_t>> readFile(const char* name, size_t maxSize) const;
    void replaceFile(const std::string& name, const std::vector<uint8_t>& bytes) const;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path statePath() const { return dir_ / "state"; }
    std::filesystem::path chipPath() const { return dir_ / "chip.bin"; }
    std::filesystem::path volatilePath() const { return dir_ / "chip.volatile"; }
    std::filesystem::path tracePath() const { return dir_ / "trace"; }

private:
    bool openAndLock(std::chrono::milliseconds lockWait);
    bool holdsNeitherFile() const;
    SimError notOurs() const;
    bool createWhole(bool replacingEmpty) const;
    std::optional<ChipSource> writeChipInPlace(const ChipImage& chip) const;
    std::optional<ChipSource> replaceChip(const ChipImage& chip) const;

    std::filesystem::path dir_;
    FileDescriptor folder_; // also what the lock is taken on: it cannot be unlinked
    mutable FileDescriptor volatileFd_;
    mutable std::vector<uint8_t> volatileBytes_; // the record as read or last written
    mutable std::optional<ChipOnDisk> chipOnDisk_;
    mutable FileDescriptor journal_; // the chip's journal, once a read or write opened it
    mutable bool journalWritable_ = false;
};

} // namespace corvanex::sim
