// SPDX-License-Identifier: MIT
// How long work tells how far it got, and hears that it should stop.
#pragma once

#include <cstdint>
#include <functional>

namespace parvex::eeprom {

// What the work is doing; a failure carries the phase it happened in.
enum class Phase { Open, Read, Write, Verify, BlankCheck, Detect, Scan };

// "read", "write", "verify", "blank-check", "detect", "scan", "open": for messages and JSON.
const char* phaseName(Phase phase);

// Every member may be empty. All are called on the thread that runs the work.
struct Progress {
    // When a phase begins: write then verify, for instance.
    std::function<void(Phase phase)> phase;
    // After each chunk: bytes done of the phase's total.
    std::function<void(uint64_t done, uint64_t total)> report;
    // Asked before each chunk; true stops the work with an EepromError of cause Cancelled.
    // It may read a flag another thread sets (a Cancel button, a signal): make the flag
    // a std::atomic.
    std::function<bool()> cancelled;
};

} // namespace parvex::eeprom
