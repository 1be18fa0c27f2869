// SPDX-License-Identifier: MIT
// The 24-series EEPROMs of the library's EEPROM type numbers (0 = 24C01 ... 12 = 24C4096):
// sizes, page sizes and address framing. The simulated chip and the command-line tool
// both need them; the library's interface itself only carries the type number.
#pragma once

#include "CorvaneX.h"

#include <cstdint>
#include <string_view>

namespace corvane {

struct EepromType {
    std::string_view name; // "24C02"
    uint32_t capacity;     // bytes
    uint32_t pageSize;     // bytes one write can hold before it wraps within the page
    int addressBytes;      // cell address bytes after the device address (1 or 2)
    int blockBits;         // high address bits carried in the device address (A8.., P0..)
};

inline constexpr int eepromTypeCount = CORVANE_EEPROM_TYPE_COUNT;

// Types 11 and 12 have no common datasheet; they extend the 24C1024 (page 256, two address
// bytes, P0 in the device address) by one and two more block bits.
inline constexpr EepromType eepromTypes[eepromTypeCount] = {
    {"24C01", 128, 8, 1, 0},        {"24C02", 256, 8, 1, 0},        {"24C04", 512, 16, 1, 1},
    {"24C08", 1024, 16, 1, 2},      {"24C16", 2048, 16, 1, 3},      {"24C32", 4096, 32, 2, 0},
    {"24C64", 8192, 32, 2, 0},      {"24C128", 16384, 64, 2, 0},    {"24C256", 32768, 64, 2, 0},
    {"24C512", 65536, 128, 2, 0},   {"24C1024", 131072, 256, 2, 1}, {"24C2048", 262144, 256, 2, 2},
    {"24C4096", 524288, 256, 2, 3},
};

// The evaluation board's EEPROM answers at 1010 A2 A1 A0 with all three pins at ground.
inline constexpr uint8_t eepromBaseAddress = 0x50;

} // namespace corvane
