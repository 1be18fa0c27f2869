// SPDX-License-Identifier: MIT
// The property-sheet demo's digits: the 22 ASCII hex digits, compared as unsigned bytes.
#pragma once

inline int asciiHexDigit(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
