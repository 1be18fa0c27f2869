// SPDX-License-Identifier: MIT
// The bus scan with what a Linux bus adds: the addresses a kernel driver holds, shown as
// i2cdetect shows them (UU) and never probed.
#pragma once

#include "Adapter.h"
#include "Progress.h"

#include <cstdint>
#include <vector>

namespace parvex::eeprom {

struct ScanResult {
    std::vector<uint8_t> answered; // acknowledged a probe
    std::vector<uint8_t> claimed;  // held by a kernel driver, not probed
};

// The addresses from `first` to `last` that acknowledge. On the adapter, a write of the
// address alone; on a bus with its own probe (a Linux bus), that probe: a read in 30H-37H
// and 50H-5FH, a write of the address alone elsewhere, as i2cdetect does by default.
// Throws std::out_of_range for a range outside 00H-7FH, EepromError(Unplugged) when the
// adapter or bus fails rather than the devices, EepromError(Cancelled).
ScanResult scanBus(Adapter& adapter, uint32_t device, uint8_t first = 0x08, uint8_t last = 0x77,
                   const Progress& progress = {});

} // namespace parvex::eeprom
