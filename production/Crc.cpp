// SPDX-License-Identifier: MIT
// CRC-16/CCITT bit by bit (a block of an EEPROM is small), CRC-32 from zlib.
#include "Crc.h"

#include <zlib.h>

namespace parvex::production {

uint16_t crc16Ccitt(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : bytes) {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

uint32_t crc32(std::span<const uint8_t> bytes) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // zlib takes at most UINT_MAX bytes a call; a chip is far smaller, but stay exact.
    size_t offset = 0;
    while (offset < bytes.size()) {
        const size_t n = std::min<size_t>(bytes.size() - offset, 1u << 30);
        crc = ::crc32(crc, bytes.data() + offset, static_cast<uInt>(n));
        offset += n;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace parvex::production
