// SPDX-License-Identifier: MIT
// The checksums a board's firmware checks its EEPROM block with, and the one the log
// names each unit's image by.
#pragma once

#include <cstdint>
#include <span>

namespace parvex::production {

// CRC-16/CCITT-FALSE: polynomial 1021H, initial value FFFFH, no reflection, no final
// XOR; "123456789" gives 29B1H.
uint16_t crc16Ccitt(std::span<const uint8_t> bytes);

// CRC-32 (ISO-HDLC, zlib's and Ethernet's): "123456789" gives CBF43926H.
uint32_t crc32(std::span<const uint8_t> bytes);

} // namespace parvex::production
