// SPDX-License-Identifier: MIT
// Numbers, byte strings and chip types as the user types them on the command line.
#pragma once

#include "EepromTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvex::cli {

// 0..15 for a hexadecimal digit in either case, -1 for anything else.
int hexDigitValue(char c);

// C-style as strtoul with base 0 reads them ("0x50", "80", "0120" octal), or hexadecimal
// with a trailing H as the programs write them ("50H", "7fh"). No sign, no blanks, nothing
// past `max`.
std::optional<uint64_t> parseNumber(std::string_view text, uint64_t max);

// Pairs of hexadecimal digits ("A000", "a0 00", "A0:00"), blanks, ':' or ',' allowed
// between pairs only. At least one byte.
std::optional<std::vector<uint8_t>> parseHexBytes(std::string_view text);

// "24C02" in any case; the index into corvane::eepromTypes.
std::optional<int> parseEepromType(std::string_view text);

// "A5"
std::string hexByte(uint8_t value);
// "A1 B2 C3" (a blank between bytes, none after the last)
std::string hexBytes(const uint8_t* data, size_t size);
inline std::string hexBytes(const std::vector<uint8_t>& data) {
    return hexBytes(data.data(), data.size());
}
// Upper-case hexadecimal, at least `width` digits, with a trailing H: "01F0H".
std::string hexAddress(uint64_t value, int width = 2);

} // namespace parvex::cli
