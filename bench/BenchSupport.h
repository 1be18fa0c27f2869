// SPDX-License-Identifier: MIT
// What the benchmarks share: the simulated adapter of this process, the wire time of a
// transfer by the simulator's own bus model, the message boxes that must not appear,
// and the way a benchmark says that its figure could not be taken.
#pragma once

#include "SimControl.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The largest request either program carries: 4095 bytes, typed as 8190 hex characters.
inline constexpr uint32_t kLargestLength = 4095;
inline constexpr uint32_t kLargestText = 2 * kLargestLength;
// The bus clock the handler figures are held against.
inline constexpr uint32_t kWireClockHz = 400000;

// The state folder named by CORVANEX_SIM_STATE_DIR, set by main before any library call.
corvanex::sim::SimControl sim();

// Bytes that vary, so that the text shown is not one digit pair over and over.
std::vector<uint8_t> pattern(size_t size);
// 8190 hex characters of both cases; pairs of it are the bytes of pattern().
std::string hexText();

// Fits a chip of the type, filled with pattern().
void fitChip(int chipType);

// What the bus would take at clockHz for an EEPROM read or a stream transfer, counted by
// the simulator's bus model on a chip of the given type.
std::chrono::nanoseconds eepromReadWireTime(int chipType, uint32_t start, uint32_t length,
                                            uint32_t clockHz);
std::chrono::nanoseconds streamWireTime(int chipType, const std::vector<uint8_t>& write,
                                        uint32_t readLength, uint32_t clockHz);

// Counts every message box instead of showing it; a box during a figure spoils it.
void installBoxCounter();
// The texts of the boxes since the last call.
std::vector<QString> takeBoxes();

// Marks the figure as not taken; main then ends with a failure.
void fail(benchmark::State& state, const std::string& why);
bool anyFailed();

// Per-unit counters: ns per unit of `units` handled in each iteration.
void perUnit(benchmark::State& state, const char* name, double units);

// Ends the windows of the handler figures; before the application object goes.
void shutDownRigs();

} // namespace bench
