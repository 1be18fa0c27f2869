// SPDX-License-Identifier: MIT
// Hex text conversions of the property-sheet demo.
#include "HexHelpers.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// Only the 22 ASCII digits count, whatever the C locale says.
bool isHexDigit(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}
} // namespace

uint8_t HexCharToNibble(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9')
        return static_cast<uint8_t>(u - 0x30);
    if (u >= 'A' && u <= 'F')
        return static_cast<uint8_t>(u - 0x37);
    if (u >= 'a' && u <= 'f')
        return static_cast<uint8_t>(u - 0x57);
    return 0;
}

char* HexStrToBytes(std::span<char> area, uint32_t count) {
    // Never look at more characters than the area holds.
    const size_t limit = std::min<size_t>(count, area.size());
    size_t digits = limit;
    if (digits % 2 != 0) {
        // The odd last digit becomes the high half of its byte.
        if (digits < area.size())
            area[digits] = '\0';
        ++digits;
    }
    const size_t n = std::min<size_t>(digits / 2, kMaxHexBytes);
    const auto at = [&](size_t i) { return i < limit ? area[i] : '\0'; };

    std::array<uint8_t, kHexWorkAreaSize> work{};
    for (size_t i = 0; i < n; ++i)
        work[i] =
            static_cast<uint8_t>(HexCharToNibble(at(2 * i)) * 16 + HexCharToNibble(at(2 * i + 1)));
    // n never exceeds the characters counted, so the copy stays inside the area.
    std::memcpy(area.data(), work.data(), n);
    return area.data();
}

uint32_t HexStrToUInt(std::string_view text) {
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (!isHexDigit(*it))
            return 0;
    }
    const size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos)
        return 0;
    const std::string_view digits = text.substr(first);
    if (digits.size() > 8)
        return 0xFFFFFFFFu;
    uint32_t value = 0;
    uint32_t weight = 1;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        value += HexCharToNibble(*it) * weight;
        weight *= 16;
    }
    return value;
}

char* FormatHexBytes(std::span<const uint8_t> bytes, std::span<char> out) {
    // The groups "%2x " would give, a zero for the filling blank and upper-case digits,
    // from a table: this formats every byte a read brings back.
    static constexpr char digits[] = "0123456789ABCDEF";
    if (out.empty())
        return out.data();
    const size_t groups = std::min(bytes.size(), (out.size() - 1) / 3);
    char* group = out.data();
    for (size_t i = 0; i < groups; ++i, group += 3) {
        group[0] = digits[bytes[i] >> 4];
        group[1] = digits[bytes[i] & 15];
        group[2] = ' ';
    }
    out[3 * groups] = '\0';
    return out.data();
}
