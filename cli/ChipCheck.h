// SPDX-License-Identifier: MIT
// The fitted chip: `detect`, -c auto, and the check of a given type against the chip
// before the work.
#pragma once

#include "ChipTypes.h"
#include "CommandSupport.h"

namespace parvex::cli {

// The type to work with: the one given, once the chip does not contradict it (unless
// --force), or the one detected for -c auto. Throws Failure when they disagree or the
// detection cannot tell.
const eeprom::ChipType& chipForWork(const Request& request, Adapter& adapter, Console& console);

nlohmann::json runDetect(const Request& request, Adapter& adapter, Console& console);

} // namespace parvex::cli
