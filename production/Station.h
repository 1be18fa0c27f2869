// SPDX-License-Identifier: MIT
// A station: one adapter (or Linux I2C bus) programming units one after another without
// the PC being touched. It waits for the chip to answer at its address (a board on the
// pogo pins, a chip in the socket) or for the adapter to be plugged in, checks the type
// (eeprom/TypePolicy.h: a contradicted type is refused and takes no serial), takes a
// serial, writes and verifies the unit's image, records the result, then waits for the
// chip or the adapter to go away. A failed unit keeps its serial as void and is never
// tried again unless it is taken away and put back, which gives it a new serial.
//
// Several stations run at once, each on its own thread with its own state, sharing only
// the Batch; one station's failure or unplug does not touch the others.
#pragma once

#include "Adapter.h"
#include "Batch.h"
#include "Progress.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace parvex::production {

enum class StationState {
    NoAdapter,   // the adapter cannot be opened: not plugged in
    Waiting,     // for a chip
    Programming, // checking, writing, verifying
    Pass,        // the unit is done; waiting for it to be taken away
    Fail,        // the unit failed (void); waiting for it to be taken away
    Refused,     // the chip is not the job's type; waiting for it to be taken away
    Finished,    // every serial of the batch is taken
    Stopped,     // asked to stop
    Halted,      // the counter or the log could not be written: no unit can be made safely
};

// "no-adapter", "waiting", "programming", "pass", "fail", "refused", "finished",
// "stopped", "halted".
const char* stationStateName(StationState state);

struct StationStatus {
    std::string name;
    StationState state = StationState::Waiting;
    std::optional<uint64_t> serial; // of the unit under way or just done
    eeprom::Phase phase = eeprom::Phase::Detect;
    uint64_t done = 0, total = 0; // bytes of the phase
    unsigned passed = 0, failed = 0, refused = 0;
    std::string cause; // of the last failure or refusal
};

struct StationTiming {
    std::chrono::milliseconds poll{10}; // between looks at the bus while waiting
    int appearAfter = 2;                // answers in a row that make a chip present
    int goneAfter = 5;                  // silences in a row that make it gone
};

struct StationConfig {
    std::string name; // "adapter 0", "/dev/i2c-1"
    Adapter* adapter;
    uint32_t device; // the adapter's index (0 for a Linux bus)
};

using StatusListener = std::function<void(const StationStatus&)>;

// Runs one station until `stop` (a unit under way is finished first), the batch is
// complete, or the batch cannot record (Halted). `listener` is called on the station's
// thread at each change.
void runStation(const StationConfig& config, Batch& batch, const std::atomic<bool>& stop,
                const StatusListener& listener, const StationTiming& timing = {});

// Every station on a thread of its own; returns when all have ended. `listener` must be
// safe to call from several threads at once.
void runStations(const std::vector<StationConfig>& stations, Batch& batch,
                 const std::atomic<bool>& stop, const StatusListener& listener,
                 const StationTiming& timing = {});

} // namespace parvex::production
