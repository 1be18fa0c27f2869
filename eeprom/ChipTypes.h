// SPDX-License-Identifier: MIT
// The engine's names for the chip types of the library's EEPROM operations (the one table
// in EepromTypes.h), and the part names people know them by (AT24C02, 24LC256, M24C64,
// CAT24C512 ...).
#pragma once

#include "EepromTypes.h"

#include <string>
#include <string_view>

namespace parvex::eeprom {

using corvane::ChipType;
using corvane::chipTypes;

// "24C02" in any case, or a maker's part name for the same memory: a prefix AT, CAT, M,
// BR or FM, the family 24C, 24LC, 24AA, 24FC, 24CS or 24CW, the size (02, 256, and M01,
// M02 for the 1 and 2 Mbit parts), then letters of the revision and anything after a
// '-' (package, grade): "AT24C02D", "24LC256-I/P", "m24c64-w", "AT24CM01". Null when
// unknown. Parts whose block bit sits elsewhere (24LC1025, 24AA1025) are not taken.
const ChipType* findChipType(std::string_view nameOrAlias);

// For messages: "24C01 ... 24C4096, or a part name such as AT24C02 or 24LC256".
std::string chipTypeHint();

} // namespace parvex::eeprom
