// SPDX-License-Identifier: MIT
// A byte as two upper-case hex digits, as the control command's listings show it.
#pragma once

#include <string>

namespace corvanex::sim {

inline std::string hexByte(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

} // namespace corvanex::sim
