// SPDX-License-Identifier: MIT
// Which chip is fitted, found from how it answers on the bus, and the bus scan.
//
// Without writing: the device addresses 50H-57H that acknowledge give the block bits;
// reads with one cell address byte tell a one-byte chip (the same bytes each time) from a
// two-byte chip (its counter runs on); reads at each size boundary tell the size, as a
// chip's addresses wrap at its end (the bytes at 1000H of a 24C32 are those at 0).
// Bytes that differ across a boundary prove the chip larger; bytes alike across it only
// point at a wrap, as a larger chip may hold the same bytes in each part (a backup copy
// in the upper half, a ramp 00..FF): such a chip is found "probable" with every size left
// among the candidates. A blank or uniform chip looks the same everywhere and hides both
// the width and the size. probeWrite settles what reading cannot by writing one byte per
// boundary, reading where it lands, and writing the old byte back.
#pragma once

#include "Adapter.h"
#include "ChipTypes.h"
#include "Progress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::eeprom {

enum class Certainty {
    Certain,  // every other type ruled out by the chip's answers or by a probe write
    Probable, // others left, but the reads point at one: its addresses seem to wrap at its
              // end, or the contents show its width only with few byte values
    Unknown,  // others left, and the contents do not point at one
};

// "certain", "probable", "unknown"
const char* certaintyName(Certainty certainty);

struct DetectOptions {
    bool probeWrite = false; // may write one byte per boundary and restore it
};

struct Detection {
    const ChipType* type = nullptr; // the only candidate, the probable one, or the smallest
    Certainty certainty = Certainty::Unknown;
    std::vector<const ChipType*> candidates; // every type not ruled out, smallest first
    std::vector<uint8_t> answering;          // the addresses 50H-57H that acknowledged
    int blockBits = 0;
    int addressBytes = 0;             // 1 or 2; 0 when not known
    bool probed = false;              // bytes were written (and restored)
    std::vector<std::string> reasons; // how it was found, a sentence each
    uint64_t busBytes = 0;            // bytes on the wire, addresses included
};

// Finds the fitted chip on adapter `device` (open). Throws EepromError: NoDevice when
// nothing answers at 50H, Unplugged, LibraryError, Cancelled; and, with probeWrite, DataNak
// when a probe byte does not stay or cannot be restored (the message says which byte).
Detection detect(Adapter& adapter, uint32_t device, const DetectOptions& options = {},
                 const Progress& progress = {});

// How many cell address bytes a chip takes, as far as reading can tell.
struct AddressWidth {
    int addressBytes = 0; // 1 or 2; 0 when the contents (one value throughout) hide it
    bool weak = false;    // 1 from windows of fewer than four values
    std::string reason;   // how it was found, a sentence
    uint64_t busBytes = 0;
};

// Finds the address width of the chip at `device7` on adapter `device` (open) by reading
// only, from `cell` on: reads with one address byte repeat on a one-byte chip and run on
// from the counter on a two-byte chip. Throws EepromError (phase Detect): NoDevice when
// nothing acknowledges `device7`, Unplugged, LibraryError, Cancelled.
AddressWidth findAddressWidth(Adapter& adapter, uint32_t device, uint8_t device7, uint8_t cell = 0,
                              const Progress& progress = {});

// Whether the chip at 50H on adapter `device` (open) confirms `type` (TypeFit::Confirmed of
// checkType(), TypePolicy.h), found by reading only and with fewer transfers than
// detect(). false says nothing more: detect() then tells what the chip is, or that its
// contents cannot show it. Throws EepromError as detect() does.
bool confirmType(Adapter& adapter, uint32_t device, const ChipType& type,
                 const Progress& progress = {});

// The 7-bit addresses from `first` to `last` that acknowledge a write of their address
// alone (no data: nothing changes on an EEPROM). Throws EepromError(Unplugged) when the
// adapter fails rather than the devices.
std::vector<uint8_t> scan(Adapter& adapter, uint32_t device, uint8_t first = 0x08,
                          uint8_t last = 0x77, const Progress& progress = {});

} // namespace parvex::eeprom
