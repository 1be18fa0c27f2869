// SPDX-License-Identifier: MIT
// The one safety policy of every tool before work on a chip of a type the user names: the
// fitted chip confirms the type, cannot show it, or contradicts it. A tool decides only
// what to do with the verdict: parvex-cli refuses a contradicted type unless --force, the
// programmer asks, the Python module raises unless force=True.
//
// Confirmed means the work on the type's addresses reaches the cells the user means: the
// block bits and the address width are the type's, every smaller type is ruled out, and
// the addresses wrap at the type's end (a larger chip could still hold the same bytes in
// each part, which no read can tell, but the work then reaches the same cells). Unproven:
// the type is one of the candidates the contents leave (a blank chip hides its size).
// Contradicted: the chip's answers rule the type out.
#pragma once

#include "Adapter.h"
#include "ChipTypes.h"
#include "Detect.h"
#include "Progress.h"

#include <cstdint>
#include <string>

namespace parvex::eeprom {

enum class TypeFit { Confirmed, Unproven, Contradicted };

// "confirmed", "unproven", "contradicted": for JSON and logs.
const char* typeFitName(TypeFit fit);

struct TypeVerdict {
    TypeFit fit;
    Detection found;    // what the chip showed (may be partial for Confirmed)
    std::string reason; // one sentence a tool can show as is
};

// Reads only. Throws EepromError as detect() does.
TypeVerdict checkType(Adapter& adapter, uint32_t device, const ChipType& type,
                      const Progress& progress = {});

// What a detection found, for messages: "a 24C02 (certain)", "a 24C32 (probable), or one
// of 24C64, 24C128", "one of 24C08, 24C2048".
std::string describeFound(const Detection& found);

} // namespace parvex::eeprom
