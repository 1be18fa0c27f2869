// SPDX-License-Identifier: MIT
// The 24-series EEPROMs the adapter can address: one table, indexed by the EEPROM type
// number of the library's interface (0 = 24C01 ... 12 = 24C4096).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvanex::sim {

struct ChipType {
    std::string_view name; // "24C02"
    uint32_t capacity;     // bytes
    uint32_t pageSize;     // bytes one write can hold before it wraps within the page
    int addressBytes;      // cell address bytes after the device address (1 or 2)
    int blockBits;         // high address bits carried in the device address (A8.., P0..)
};

inline constexpr int chipTypeCount = 13;

// Types 11 and 12 have no common datasheet; they extend the 24C1024 (page 256, two address
// bytes, P0 in the device address) by one and two more block bits.
inline constexpr ChipType chipTypes[chipTypeCount] = {
    {"24C01", 128, 8, 1, 0},        {"24C02", 256, 8, 1, 0},        {"24C04", 512, 16, 1, 1},
    {"24C08", 1024, 16, 1, 2},      {"24C16", 2048, 16, 1, 3},      {"24C32", 4096, 32, 2, 0},
    {"24C64", 8192, 32, 2, 0},      {"24C128", 16384, 64, 2, 0},    {"24C256", 32768, 64, 2, 0},
    {"24C512", 65536, 128, 2, 0},   {"24C1024", 131072, 256, 2, 1}, {"24C2048", 262144, 256, 2, 2},
    {"24C4096", 524288, 256, 2, 3},
};

inline constexpr bool isChipType(int64_t type) {
    return type >= 0 && type < chipTypeCount;
}
inline constexpr const ChipType& chipType(int type) {
    return chipTypes[type];
}

// "24C02", "24c02" or "1"; nothing for anything else.
std::optional<int> parseChipType(std::string_view text);

// The evaluation board's EEPROM answers at 1010 A2 A1 A0 with all three pins at ground.
inline constexpr uint8_t eepromBaseAddress = 0x50;

} // namespace corvanex::sim
