// SPDX-License-Identifier: MIT
// The 24-series EEPROMs the adapter can address, indexed by the EEPROM type number of the
// library's interface (0 = 24C01 ... 12 = 24C4096). The table itself is shared with the
// command-line tool through adapter/EepromTypes.h.
#pragma once

#include "EepromTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvanex::sim {

using ChipType = corvane::EepromType;

inline constexpr int chipTypeCount = corvane::eepromTypeCount;
inline constexpr const auto& chipTypes = corvane::eepromTypes;

inline constexpr bool isChipType(int64_t type) {
    return type >= 0 && type < chipTypeCount;
}
inline constexpr const ChipType& chipType(int type) {
    return chipTypes[type];
}

// "24C02", "24c02" or "1"; nothing for anything else.
std::optional<int> parseChipType(std::string_view text);

using corvane::eepromBaseAddress;

} // namespace corvanex::sim
