// SPDX-License-Identifier: MIT
// Telling why a chunk failed: the adapter gone, no chip at the address, a refused data
// byte or the library. Internal to the engine.
#pragma once

#include "Adapter.h"
#include "ChipTypes.h"
#include "EepromError.h"
#include "Transfers.h"

namespace parvex::eeprom::detail {

// The 7-bit device address the library uses for `address` of a chip of `type`.
uint8_t deviceAddressOf(const ChipType& type, uint32_t address);

// "the adapter (device 0)", or the bus's name: "/dev/i2c-1 (21a0000.i2c)".
std::string adapterText(Adapter& adapter, uint32_t device);

// Whether anything acknowledges `device7` (a write of its address alone, then a stop;
// an EEPROM neither moves its counter nor starts a write), tried a few times so that a
// chip finishing a write cycle answers. A bus with its own probe (BusDiagnostics) probes
// its way; an address a kernel driver holds throws EepromError(LibraryError) in `phase`.
bool answers(Adapter& adapter, uint32_t device, uint8_t device7, int attempts = 3,
             Phase phase = Phase::Detect);

// After `chunk` failed twice: probes the bus and the adapter and returns the error that
// says why. `done`/`total` are the phase's bytes.
EepromError diagnose(Adapter& adapter, uint32_t device, const ChipType& type, Phase phase,
                     const Chunk& chunk, uint64_t done, uint64_t total);

// Cause Cancelled for a stop between chunks.
EepromError cancelled(const ChipType& type, Phase phase, uint64_t done, uint64_t total);

} // namespace parvex::eeprom::detail
