// SPDX-License-Identifier: MIT
// The one table of the 24-series EEPROMs, indexed by the library's EEPROM type number
// (0 = 24C01 ... 12 = 24C4096): sizes, page sizes, address framing and the part names
// people know each by. The simulated chip, the engine, the Linux bus, the tools and the
// Python module all read it; the library's interface itself only carries the number.
#pragma once

#include "CorvaneX.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace corvane {

struct ChipType {
    std::string_view name; // "24C02"
    uint32_t capacity;     // bytes
    uint32_t pageSize;     // bytes one write can hold before it wraps within the page
    int addressBytes;      // cell address bytes after the device address (1 or 2)
    int blockBits;         // high address bits carried in the device address (A8.., P0..)
    uint32_t libraryType;  // the library's EEPROM type number (CORVANE_24C02 ...)
    // Common parts of the type from the makers' catalogues; empty where there are fewer.
    std::array<std::string_view, 3> parts;
    bool operator==(const ChipType& other) const { return libraryType == other.libraryType; }
};

inline constexpr int chipTypeCount = CORVANE_EEPROM_TYPE_COUNT;

// Types 11 and 12 have no common datasheet (and no common part); they extend the 24C1024
// (page 256, two address bytes, P0 in the device address) by one and two more block bits.
inline constexpr ChipType chipTypeTable[chipTypeCount] = {
    {"24C01", 128, 8, 1, 0, CORVANE_24C01, {"AT24C01", "24LC01B", "M24C01"}},
    {"24C02", 256, 8, 1, 0, CORVANE_24C02, {"AT24C02", "24LC02B", "M24C02"}},
    {"24C04", 512, 16, 1, 1, CORVANE_24C04, {"AT24C04", "24LC04B", "M24C04"}},
    {"24C08", 1024, 16, 1, 2, CORVANE_24C08, {"AT24C08", "24LC08B", "M24C08"}},
    {"24C16", 2048, 16, 1, 3, CORVANE_24C16, {"AT24C16", "24LC16B", "M24C16"}},
    {"24C32", 4096, 32, 2, 0, CORVANE_24C32, {"AT24C32", "24LC32A", "M24C32"}},
    {"24C64", 8192, 32, 2, 0, CORVANE_24C64, {"AT24C64", "24LC64", "M24C64"}},
    {"24C128", 16384, 64, 2, 0, CORVANE_24C128, {"AT24C128", "24LC128", "24AA128"}},
    {"24C256", 32768, 64, 2, 0, CORVANE_24C256, {"AT24C256", "24LC256", "24AA256"}},
    {"24C512", 65536, 128, 2, 0, CORVANE_24C512, {"AT24C512", "24LC512", "CAT24C512"}},
    {"24C1024", 131072, 256, 2, 1, CORVANE_24C1024, {"AT24CM01"}},
    {"24C2048", 262144, 256, 2, 2, CORVANE_24C2048, {"AT24CM02"}},
    {"24C4096", 524288, 256, 2, 3, CORVANE_24C4096, {}},
};

// All 13, smallest first; chipTypes()[n].libraryType == n.
constexpr std::span<const ChipType, chipTypeCount> chipTypes() {
    return chipTypeTable;
}

constexpr bool isChipType(int64_t type) {
    return type >= 0 && type < chipTypeCount;
}

// The type of a number isChipType accepts.
constexpr const ChipType& chipType(int type) {
    return chipTypeTable[type];
}

// The evaluation board's EEPROM answers at 1010 A2 A1 A0 with all three pins at ground.
inline constexpr uint8_t eepromBaseAddress = 0x50;

} // namespace corvane
