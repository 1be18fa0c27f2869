// SPDX-License-Identifier: MIT
// The simulator's names for the chip types of the one table in EepromTypes.h (0 = 24C01 ...
// 12 = 24C4096), and the names the control command accepts for them.
#pragma once

#include "EepromTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvanex::sim {

using corvane::ChipType;
using corvane::chipType;
using corvane::chipTypeCount;
using corvane::chipTypes;
using corvane::isChipType;

// "24C02", "24c02" or "1"; nothing for anything else.
std::optional<int> parseChipType(std::string_view text);

using corvane::eepromBaseAddress;

} // namespace corvanex::sim
