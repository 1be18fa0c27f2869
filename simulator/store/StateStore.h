// SPDX-License-Identifier: MIT
// The state folder that every process using the simulated adapter shares, one small
// class per kind of file in it:
//   "state"          StateFile     settings, plug state and events, faults, board (text)
//   "chip.bin"       ChipFile      the fitted chip's type and contents, with its
//   "chip.journal"   ChipJournal   write-ahead journal of the bytes each write changed
//   "chip.volatile"  VolatileFile  the chip's address counter and write cycle
//   "trace"          TraceFile     the wire trace's ring
// Each carries a CRC-32 (zlib's). The state is replaced whole (temp file, fsync, rename),
// the chip's changed bytes go through the journal, all under an flock on the folder
// itself, so a process killed at any moment leaves either the old or the new contents.
// Only a transfer struck by an aimed fault writes both, the state (the fault used up)
// before the chip, so that a kill between them loses the bytes written, never lets the
// fault strike twice. The folder must be the caller's own and closed to other users; its
// files are opened without following links and only when regular (SafeFiles.h).
//
// Several adapters: the folder is adapter 0's, and adapter k (k >= 1) keeps the same files
// in a folder of its own inside it, "device<k>" (deviceFolder()), with its own lock.
// Adapter 0's state counts the adapters; a process that needs both locks takes adapter
// 0's first. A change of the count, and a reset, touch several files and folders: each
// is first written into the state as pending, then done, then marked done, and whoever
// reads a state with work pending finishes it first, so that no process ever sees the
// old count with the new plugs, or half a reset, even after a kill.
#pragma once

#include "ChipFile.h"
#include "SafeFiles.h"
#include "SimError.h"
#include "StateFile.h"
#include "TraceFile.h"
#include "VolatileFile.h"
#include "WireTrace.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvanex::sim {

// The state folder of adapter `device` below the folder `root`, adapter 0's.
std::filesystem::path deviceFolder(const std::filesystem::path& root, uint32_t device);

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
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    // The state, with any work left pending by a killed process finished first.
    AdapterState readState();
    void writeState(const AdapterState& state) { state_.write(state); }

    ChipImage readChip();
    void readChip(ChipImage& chip) { chip_.read(chip); }
    std::optional<ChipSource> writeChip(const ChipImage& chip) { return chip_.write(chip); }

    std::optional<VolatileChipState> readVolatile() { return volatile_.read(); }
    bool writeVolatile(const VolatileChipState& state) { return volatile_.write(state); }
    void forgetVolatile() { volatile_.forget(); }

    WireTrace readTrace() const { return trace_.read(); }
    void startTrace() { trace_.start(); }
    void appendTrace(const std::vector<WireTransaction>& added) { trace_.append(added); }

    // The default state and an erased 24C02; the plug event count goes on from the old
    // state when it can be read, so running programs see the adapter's return. Adapter
    // 0's also takes the other adapters away. A folder standing where one of the files
    // should be is removed when empty; one with files in it is refused, as is a folder
    // that is not recognisably the simulator's (recognisablyOurs()).
    void reset();
    // Adapter 0's: the count of adapters (1 to maxDevices). Adapters added come in plugged,
    // adapters taken away are pulled out first.
    void setDeviceCount(uint32_t count);

    // True when the folder holds neither "state" nor "chip.bin", or one of them begins as
    // only the simulator writes it (any version); false for a folder named by mistake
    // that holds the user's own files of those names.
    bool recognisablyOurs() const;

    // Any other file of the folder, with the same care: read whole (at most maxSize + 1
    // bytes, nothing when it does not exist) and replaced whole.
    std::optional<std::vector<uint8_t>> readFile(const char* name, size_t maxSize) const;
    void replaceFile(const std::string& name, const std::vector<uint8_t>& bytes);

    const std::filesystem::path& dir() const { return dir_; }

private:
    bool openAndLock(std::chrono::milliseconds lockWait);
    bool holdsNeitherFile() const;
    SimError notOurs() const;
    bool createWhole(bool replacingEmpty) const;
    AdapterState readStateFile();
    AdapterState finishPending(AdapterState state);
    AdapterState finishReset(const AdapterState& intent);
    AdapterState finishDeviceCount(AdapterState state);
    void removeFoldersInPlaceOfFiles();

    std::filesystem::path dir_;
    FileDescriptor folder_; // also what the lock is taken on: it cannot be unlinked
    StateFile state_;
    ChipFile chip_;
    VolatileFile volatile_;
    TraceFile trace_;
};

// Plugs the folder's adapter in or out: an event for the notify routines, and false when
// it was so already. Needs a sound folder, chip image included.
bool setPlugged(StateFolder& folder, bool plugged);

} // namespace corvanex::sim
